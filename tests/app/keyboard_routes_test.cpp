// The main window from the keyboard alone: the Channels menu and its shortcuts, the language box's
// accelerator, the channel bar's cursor and Enter, zapping with Ctrl+Up and Ctrl+Down, and the
// Add Channel dialog's Enter and Escape.

#include "app/ProgramFixture.h"
#include "core/Channel.h"
#include "core/ChannelManager.h"
#include "support/WindowInput.h"
#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

// home_ is declared before program_, so the temporary home exists when the fixture is started in
// it and outlives it.
class KeyboardRoutesTest : public testing::Test {
protected:
    KeyboardRoutesTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    // The links the test player was asked to play, in order; tests clear it before the steps they
    // check.
    std::vector<std::string>& Played() { return program_->players.player->played; }

    // Keys go to the main window, so shortcuts pass through the window's own handling, wherever
    // the focus is.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        KeyClick(Window(), key, modifiers);
    }

    // The first directory group with at least the given number of entries.
    TChannelBarGroup GroupWithEntries(int least) {
        // Brings the bar's model up to date before groups are counted.
        Bar().Publish();
        // Positions 0 and 1 are never chosen.
        for (int position = 2; position < Bar().GroupCount(); ++position) {
            if (Bar().EntryCount(Bar().GroupAt(position)) >= least) {
                return Bar().GroupAt(position);
            }
        }
        ADD_FAILURE() << "no group with " << least << " entries";
        // On failure, a default group is returned and the test goes on, marked failed.
        return {};
    }

    std::string LinkOf(TChannelBarGroup group, int entry) {
        return std::string(Bar().EntryChannel(group, entry)->Link());
    }

    // A click on the entry, opening its group first with a click on the header.
    void ClickEntry(TChannelBarGroup group, int entry) {
        const QModelIndex header = Bar().GroupIndex(group);
        if (!Bar().isExpanded(header)) {
            Bar().scrollTo(header);
            MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        }
        const QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        MouseClick(*Bar().viewport(), Bar().visualRect(index).center());
    }

    // Pixels of the skin's focus frame colour inside the row, as the bar draws it now.
    int FocusFramePixels(const QModelIndex& index) {
        // A fresh picture of the viewport, so the count reflects how the bar is drawn now.
        const QImage picture = Bar().viewport()->grab().toImage();
        // Clipped to the picture, so a row partly scrolled out of view is never read outside the
        // image.
        const QRect row = Bar().visualRect(index) & picture.rect();
        const QColor frame = Bar().focusFrameColor();
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // A pixel counts when the sum of its RGB differences from the frame colour is
                // below 30. For example, (210,105,60) against (200,100,50) differs by 25 and
                // counts.
                if (std::abs(pixel.red() - frame.red()) + std::abs(pixel.green() - frame.green()) +
                        std::abs(pixel.blue() - frame.blue()) <
                    30) {
                    ++count;
                }
            }
        }
        return count;
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(KeyboardRoutesTest, TheChannelsMenuOffersEveryToolBarCommandWithItsShortcut) {
    struct Case {
        QAction* action;
        QKeySequence shortcut;
    };
    const Case cases[] = {
        {Window().actAddChannel, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Window().actMakeFavorite, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {Window().actGroupBy, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {Window().actPreviousChannel, QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {Window().actNextChannel, QKeySequence(Qt::CTRL | Qt::Key_Down)},
    };
    // Alt and the menu's letter open it, as a person without a mouse would.
    Key(Qt::Key_H, Qt::AltModifier);
    // Alt+H opens the Channels menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().mnuChannels->isVisible(); }, 5000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        EXPECT_TRUE(Window().mnuChannels->actions().contains(c.action));
        EXPECT_EQ(c.action->shortcut(), c.shortcut);
        // A non-empty geometry means the action is actually laid out in the open menu.
        EXPECT_FALSE(Window().mnuChannels->actionGeometry(c.action).isEmpty()) << "shown in the menu";
    }
    // Escape goes to the menu itself, since the open popup holds the keyboard.
    KeyClick(*Window().mnuChannels, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window().mnuChannels->isVisible(); }, 5000));
}

TEST_F(KeyboardRoutesTest, TheShortcutsRunTheToolBarCommands) {
    // Ctrl+B: grouped by category, then by country again.
    const QString byCategory = Window().actGroupBy->text();
    // Ctrl+B switches the grouping, and with it the action's text; a second press brings back the
    // first text.
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(Window().actGroupBy->text(), byCategory);
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Window().actGroupBy->text(), byCategory);

    // Ctrl+D: the channel watched goes to My Favorites.
    const TChannelBarGroup group = GroupWithEntries(1);
    ClickEntry(group, 0);
    // Ctrl+D adds the channel now watched, the one the click played.
    Key(Qt::Key_D, Qt::ControlModifier);
    Bar().Publish();
    // Publish first, so the count includes the entry just added.
    ASSERT_EQ(Bar().EntryCount(Window().groupMyFavorites), 1);
    EXPECT_EQ(LinkOf(Window().groupMyFavorites, 0), LinkOf(group, 0));

    // Ctrl+N: the Add Channel dialog; Enter in it presses Add.
    bool typed = false;
    // On first sight of the dialog, this activates it, reaches the name and link fields with Alt+N
    // and Alt+L, and types into them. The final newline is Enter, which presses Add. Once the
    // dialog is gone, it reports whether the typing took place.
    auto answering = WhenReady([&] {
        auto* dialog = qobject_cast<TfrmAddChannel*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return typed;
        }
        if (!typed) {
            typed = true;
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            KeyClick(*dialog, Qt::Key_N, Qt::AltModifier);
            KeyClicks(*dialog, "Kitchen Cam");
            KeyClick(*dialog, Qt::Key_L, Qt::AltModifier);
            KeyClicks(*dialog, "rtsp://kitchen/live\n");
        }
        return false;
    });
    Key(Qt::Key_N, Qt::ControlModifier);
    // The dialog is modal, so by the time the key press returns it has been answered and closed.
    EXPECT_TRUE(typed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter closed the dialog";
    Bar().Publish();
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    EXPECT_EQ(Bar().EntryCaption(Window().groupMyChannels, 0), "Kitchen Cam");
    // The new channel is also counted as a custom channel by the channel manager.
    ASSERT_EQ(GetChannelManager().CustomChannelCount(), 1);
}

TEST_F(KeyboardRoutesTest, EscapeCancelsAddChannelFromTheKeyboard) {
    bool escaped = false;
    auto answering = WhenReady([&] {
        auto* dialog = qobject_cast<TfrmAddChannel*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return escaped;
        }
        // Typing only reaches the dialog once it is the active window.
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        KeyClicks(*dialog, "Name");
        // Tab moves from the name field to the link field.
        KeyClick(*dialog, Qt::Key_Tab);
        KeyClicks(*dialog, "http://link");
        KeyClick(*dialog, Qt::Key_Escape);
        escaped = true;
        return false;
    });
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Escape discarded what was typed, and no channel was added.
    EXPECT_EQ(GetChannelManager().CustomChannelCount(), 0);
}

TEST_F(KeyboardRoutesTest, AltLGoesToTheLanguageBox) {
    // Focus starts away from the language box, so only Alt+L can move it there.
    MouseClick(*Window().edtMediaSource);
    ASSERT_FALSE(Window().cmbLanguage->hasFocus());
    Key(Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(Window().cmbLanguage->hasFocus());
}

TEST_F(KeyboardRoutesTest, ArrowsMoveAClearFrameThroughTheBarAndEnterPlays) {
    const TChannelBarGroup group = GroupWithEntries(3);
    ClickEntry(group, 0);
    ASSERT_TRUE(Bar().hasFocus());
    // Cleared so that only the plays caused by the keys below are counted.
    Played().clear();

    Key(Qt::Key_Down);
    const QModelIndex first = Bar().EntryIndex(group, 0);
    const QModelIndex second = Bar().EntryIndex(group, 1);
    ASSERT_EQ(Bar().currentIndex(), second);
    // A frame of the skin's own colour, on the row of the cursor only.
    EXPECT_GT(FocusFramePixels(second), Bar().visualRect(second).width()) << "a frame all round the row";
    EXPECT_EQ(FocusFramePixels(first), 0);
    EXPECT_TRUE(Played().empty()) << "moving alone plays nothing";

    Key(Qt::Key_Return);
    // Return plays the entry under the cursor, and only that one.
    EXPECT_EQ(Played(), std::vector<std::string>{LinkOf(group, 1)});
    EXPECT_EQ(Bar().SelectedEntry(group), 1);
    const auto* channel = Bar().EntryChannel(group, 1);
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + std::string(channel->Name()));

    // Without the keyboard the bar draws no frame.
    MouseClick(*Window().edtMediaSource);
    // A mouse click takes the keyboard cursor's frame away.
    EXPECT_EQ(FocusFramePixels(second), 0);
}

TEST_F(KeyboardRoutesTest, CtrlDownAndCtrlUpZapThroughTheWatchedGroup) {
    // Nothing watched and no cursor in the bar: nothing to zap through.
    MouseClick(*Window().edtMediaSource);
    // With no channel watched and no cursor in the bar, Ctrl+Down does nothing.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(Played().empty());

    const TChannelBarGroup group = GroupWithEntries(3);
    const int count = Bar().EntryCount(group);
    // Starting at the next-to-last entry makes the second Ctrl+Down wrap around. With 5 entries,
    // the plays go 3→4, then 4→0, then back 0→4 on Ctrl+Up.
    ClickEntry(group, count - 2);
    Played().clear();
    Key(Qt::Key_Down, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Played(), (std::vector<std::string>{LinkOf(group, count - 1), LinkOf(group, 0),
                                                  LinkOf(group, count - 1)}));
    EXPECT_EQ(Bar().SelectedEntry(group), count - 1);
    EXPECT_EQ(Bar().currentIndex(), Bar().EntryIndex(group, count - 1)) << "the cursor follows";

    // From the media source box too, and the group stays the watched one.
    MouseClick(*Window().edtMediaSource);
    Played().clear();
    Key(Qt::Key_Up, Qt::ControlModifier);
    // From the media box, Ctrl+Up still zaps within the watched group, from count-1 to count-2.
    EXPECT_EQ(Played(), std::vector<std::string>{LinkOf(group, count - 2)});
    EXPECT_TRUE(Window().edtMediaSource->hasFocus()) << "zapping leaves the keyboard where it was";
}

} // namespace
} // namespace vistrel
