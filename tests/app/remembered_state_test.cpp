// What the main window keeps from one run to the next: its place, size and maximised state, the
// player's sound, and the channel played last, which View > Play Last Channel At Start plays again.

#include "app/ProgramFixture.h"
#include "core/Channel.h"
#include "core/Settings.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/ChannelBar.h"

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

using test::ChooseFromMenu;
using test::MouseClick;
using test::TProgramFixture;

class RememberedStateTest : public testing::Test {
protected:
    RememberedStateTest() { Start(); }

    void Start() { program_ = std::make_unique<TProgramFixture>(home_.Path().string()); }
    // Ends the program as it ends (the settings are written) and starts it again.
    void Restart() {
        program_.reset();
        Start();
    }

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    test::TRecordingPlayer& Player() { return *program_->players.player; }

    // The position of the first directory group with two entries or more.
    int GroupWithTwoEntries() {
        Bar().Publish();
        for (int position = 2; position < Bar().GroupCount(); ++position) {
            if (Bar().EntryCount(Bar().GroupAt(position)) >= 2) {
                return position;
            }
        }
        ADD_FAILURE() << "no group with two entries";
        return 2;
    }

    const TChannel& ClickEntry(int groupPosition, int entry) {
        Bar().Publish();
        const TChannelBarGroup group = Bar().GroupAt(groupPosition);
        const QModelIndex header = Bar().GroupIndex(group);
        if (!Bar().isExpanded(header)) {
            Bar().scrollTo(header);
            MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        }
        const QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        MouseClick(*Bar().viewport(), Bar().visualRect(index).center());
        return *Bar().EntryChannel(group, entry);
    }

    void ChooseFromViewMenu(QAction* action) {
        QMenuBar* bar = Window().menuBar();
        auto* view = Window().findChild<QMenu*>("dxBarSubItem2");
        MouseClick(*bar, bar->actionGeometry(view->menuAction()).center());
        ASSERT_TRUE(ChooseFromMenu(*view, *action));
    }

    // Lets the turns of the event loop that follow the first show run.
    void SettleAfterShow() {
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(RememberedStateTest, ARestartKeepsTheWindowTheSoundAndTheLastChannel) {
    EXPECT_FALSE(Window().actPlayLastChannelAtStart->isChecked()) << "off unless the user asks";
    const QRect placed(70, 60, 900, 640);
    Window().setGeometry(placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().geometry() == placed; }, 5000));
    // The user turns the sound down and off in the player.
    emit Player().SoundChanged(35, true);
    const int position = GroupWithTwoEntries();
    const TChannel& channel = ClickEntry(position, 1);
    const std::string name(channel.Name());
    const std::string link(channel.Link());
    emit Player().FirstFrame();
    // A channel chosen after it that never starts is not the one played at the next start.
    ClickEntry(position, 0);
    ChooseFromViewMenu(Window().actPlayLastChannelAtStart);
    EXPECT_TRUE(Window().actPlayLastChannelAtStart->isChecked());

    Restart();
    EXPECT_EQ(Window().geometry(), placed);
    EXPECT_FALSE(Window().isMaximized());
    EXPECT_EQ(Player().volume, 35);
    EXPECT_TRUE(Player().muted);
    EXPECT_TRUE(Window().actPlayLastChannelAtStart->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Player().played.empty(); }, 5000));
    EXPECT_EQ(Player().played, std::vector<std::string>{link});
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + name);
    // The bar shows the entry that plays, as after a click on it.
    const TChannelBarGroup group = Bar().GroupAt(position);
    EXPECT_EQ(Bar().ActiveGroup(), group);
    EXPECT_EQ(Bar().SelectedEntry(group), 1);
    EXPECT_TRUE(Bar().isExpanded(Bar().GroupIndex(group)));

    // Turned off again, the next start plays nothing.
    ChooseFromViewMenu(Window().actPlayLastChannelAtStart);
    Restart();
    SettleAfterShow();
    EXPECT_TRUE(Player().played.empty());
    EXPECT_FALSE(Window().actPlayLastChannelAtStart->isChecked());
    EXPECT_EQ(Player().volume, 35) << "the sound is kept all the same";
}

TEST_F(RememberedStateTest, AChannelGoneFromTheDirectoryStillPlaysByItsLink) {
    GetSettings().SetPlayLastChannelAtStart(true);
    GetSettings().SetLastChannelName("Gone TV");
    GetSettings().SetLastChannelLink("http://127.0.0.1:1/gone");
    Restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Player().played.empty(); }, 5000));
    EXPECT_EQ(Player().played, std::vector<std::string>{"http://127.0.0.1:1/gone"});
    EXPECT_EQ(Window().gbPlayer->title(), "Now Watching: Gone TV");
    EXPECT_EQ(Window().edtMediaSource->text(), "http://127.0.0.1:1/gone");
}

TEST_F(RememberedStateTest, AMaximisedWindowStartsMaximisedAndKeepsItsNormalPlace) {
    const QRect placed(40, 30, 820, 600);
    Window().setGeometry(placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().geometry() == placed; }, 5000));
    Window().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().isMaximized(); }, 5000));

    Restart();
    EXPECT_TRUE(Window().isMaximized());
    Window().showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window().geometry() == placed; }, 5000))
        << Window().geometry().x() << "," << Window().geometry().y() << " " << Window().geometry().width()
        << "x" << Window().geometry().height();
}

TEST_F(RememberedStateTest, APlaceNoLongerOnAnyScreenIsCentred) {
    // Written by a run on a larger desktop, with a screen to the right that has gone since.
    program_.reset();
    test::WriteFileBytes(home_ / "Vistrel" / "TSettings.xml",
                         "<TSettings><WindowLeft>3000</WindowLeft><WindowTop>200</WindowTop>"
                         "<WindowWidth>900</WindowWidth><WindowHeight>600</WindowHeight></TSettings>");
    Start();
    const QRect screen = Window().screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Window().geometry()));
    EXPECT_EQ(Window().size(), QSize(900, 600));
    EXPECT_LE(std::abs(Window().geometry().center().x() - screen.center().x()), 1);
}

TEST_F(RememberedStateTest, AWindowLeftWhereItStartedWritesNothingNew) {
    const std::string path = (home_ / "Vistrel" / "TSettings.xml").string();
    const std::string firstRun = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
                                 "  <Language>en</Language>\r\n</TSettings>\r\n";
    Restart();
    EXPECT_EQ(test::ReadFileBytes(path), firstRun);

    // Moved once, the place is kept, and a run that leaves it there keeps it as it was.
    const QRect placed(90, 70, 880, 620);
    Window().setGeometry(placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().geometry() == placed; }, 5000));
    Restart();
    const std::string moved = test::ReadFileBytes(path);
    EXPECT_NE(moved.find("  <WindowLeft>90</WindowLeft>\r\n  <WindowTop>70</WindowTop>\r\n"
                         "  <WindowWidth>880</WindowWidth>\r\n  <WindowHeight>620</WindowHeight>\r\n"),
              std::string::npos)
        << moved;
    Restart();
    EXPECT_EQ(test::ReadFileBytes(path), moved);
}

} // namespace
} // namespace vistrel
