/*
 * Drives the main window through simulated clicks and keys and checks what the user would see: the
 * search box and its history, the channel bar's groups and entries, the channel menu, the player
 * box, View toggles that persist across restarts, the Add Channel and Add Category dialogs, the
 * update dialog, and screenshots. Each fixture test starts a whole program in its own temporary
 * home directory and reaches its widgets through the window's public members. Modal dialogs block
 * the input call that opened them, so tests register a WhenReady callback beforehand; the callback
 * answers the dialog and returns true once it is done.
 */
#include "app/ProgramFixture.h"
#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "presenters/UpdatePresenter.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/AddCategoryDialog.h"
#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"
#include "ui/DownloadUpdateView.h"
#include "ui/SearchBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::ChooseFromMenu;
using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

// Holds one running program per test, started in a temporary home that the program's saved
// settings and favorites go to.
class MainWindowTest : public testing::Test {
protected:
    // home_ is declared before program_, so it is built first and its path exists when the program
    // starts; program_ is destroyed first for the same reason.
    MainWindowTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }

    // Calls Publish before reading, as every reader of the bar in this file does after input has
    // changed it; the captions come back in the bar's top-to-bottom order.
    std::vector<QString> GroupCaptions() {
        Bar().Publish();
        std::vector<QString> captions;
        for (int position = 0; position < Bar().GroupCount(); ++position) {
            captions.push_back(Bar().GroupCaption(Bar().GroupAt(position)));
        }
        return captions;
    }

    // Sends the key through the main window rather than a chosen widget; the tests rely on it
    // reaching whatever has focus, such as the search box after TypeInSearchBox.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        KeyClick(Window(), key, modifiers);
    }

    // Opens the group with a click on its header unless it is open, and returns where the entry
    // is drawn in the bar's viewport.
    QPoint EntryPoint(TChannelBarGroup group, int entry) {
        QModelIndex header = Bar().GroupIndex(group);
        // Only a closed header is clicked, since the click toggles the group and would close an
        // open one.
        if (!Bar().isExpanded(header)) {
            // Scrolling first keeps the header's rectangle inside the viewport, so the click lands
            // on it.
            Bar().scrollTo(header);
            MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        }
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        return Bar().visualRect(index).center();
    }

    void ClickEntry(TChannelBarGroup group, int entry, Qt::MouseButton button = Qt::LeftButton) {
        MouseClick(*Bar().viewport(), EntryPoint(group, entry), button);
    }

    // The ASSERTs return only from this helper, not from the calling test, which then goes on
    // without the click.
    void ClickToolButton(QAction* action) {
        QWidget* button = Window().barMainToolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << action->objectName().toStdString();
        MouseClick(*button);
    }

    // Opens the View menu from the menu bar and clicks the item.
    void ChooseFromViewMenu(QAction* action) {
        QMenuBar* bar = Window().menuBar();
        // Looks up the View menu by its object name as it stands.
        auto* view = Window().findChild<QMenu*>("dxBarSubItem2");
        // Clicks the menu's title in the menu bar to open it, then ChooseFromMenu clicks the item
        // in the open menu.
        MouseClick(*bar, bar->actionGeometry(view->menuAction()).center());
        ASSERT_TRUE(ChooseFromMenu(*view, *action));
    }

    void TypeInSearchBox(const QString& keys) {
        QLineEdit* edit = Window().cmbSearch->lineEdit();
        // The click gives the edit focus, so the keys sent through the window land in it.
        MouseClick(*edit);
        KeyClicks(Window(), keys);
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(MainWindowTest, TheSearchBoxSearchesTheTextBeforeEachKeyAndKeepsAHistory) {
    // Records the text argument of every KeyPressed signal, which is the text searched.
    QSignalSpy keys(Window().cmbSearch, &TSearchBox::KeyPressed);
    TypeInSearchBox("DW");
    // The last key searched what was there before it.
    ASSERT_EQ(GroupCaptions().size(), 3u);
    EXPECT_EQ(GroupCaptions()[2], "Search Results");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);

    std::vector<QString> searched;
    for (const QList<QVariant>& signal : keys) {
        searched.push_back(signal.at(0).toString());
    }
    // Typing D searches "", W searches "D", and each of the two Return presses searches "DW",
    // which gives four signals.
    EXPECT_EQ(searched, (std::vector<QString>{"", "D", "DW", "DW"}));
    // Pressing Return twice with the same text still leaves a single history entry.
    EXPECT_EQ(Window().cmbSearch->History(), QStringList{"DW"});

    ASSERT_EQ(GroupCaptions().size(), 3u);
    TChannelBarGroup results = Bar().GroupAt(2);
    EXPECT_EQ(Bar().GroupCaption(results), "Search Results");
    // Kept so that picking the same search from the history can be checked for the same count at
    // the end.
    const int found = Bar().EntryCount(results);
    ASSERT_GT(found, 0);
    for (int entry = 0; entry < Bar().EntryCount(results); ++entry) {
        EXPECT_TRUE(Bar().EntryCaption(results, entry).contains("DW"));
    }

    // Another letter case is the same history entry, but another search.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    ASSERT_EQ(Window().cmbSearch->currentText(), "");
    KeyClicks(Window(), "dw");
    Key(Qt::Key_Return);
    EXPECT_EQ(Window().cmbSearch->History(), QStringList{"DW"});
    Bar().Publish();
    // The search matches letter case, so "dw" finds nothing, although its history entry is the
    // same as "DW".
    EXPECT_EQ(Bar().EntryCount(Bar().GroupAt(2)), 0);

    // Choosing the history entry from the box's list searches it again.
    Key(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = Window().cmbSearch->view();
    // The list opens as a popup window, so the test polls for up to 5000 ms until it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Row 0 under the combo's root index is the only history entry, "DW".
    const QModelIndex item = list->model()->index(0, 0, Window().cmbSearch->rootModelIndex());
    MouseClick(*list->viewport(), list->visualRect(item).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Window().cmbSearch->currentText(), "DW");
    ASSERT_EQ(GroupCaptions().size(), 3u);
    EXPECT_EQ(Bar().EntryCount(Bar().GroupAt(2)), found);
}

// Each key searches what the box held before it; leaving the box searches what it holds. Every
// search shows its results as a group made anew: in the directory's order, open, nothing chosen.
TEST_F(MainWindowTest, TypingOnNarrowsTheResultsInOrderAndAResultPlaysAfterwards) {
    // Lists in directory order every channel whose name holds the text, matched with letter case,
    // walking country by country; this is what the results group is expected to show.
    auto found = [](const std::string& text) {
        std::vector<const TChannel*> channels;
        TChannelManager& manager = GetChannelManager();
        for (int country = 0; country < manager.CountryCount(); ++country) {
            for (int item = 0; item < manager.Countries(country).Count(); ++item) {
                const TChannel& channel = manager.Countries(country).Items(item);
                if (channel.Name().find(text) != std::string_view::npos) {
                    channels.push_back(&channel);
                }
            }
        }
        return channels;
    };
    auto shown = [this] {
        Bar().Publish();
        std::vector<const TChannel*> channels;
        const TChannelBarGroup results = Bar().GroupAt(2);
        for (int entry = 0; entry < Bar().EntryCount(results); ++entry) {
            channels.push_back(Bar().EntryChannel(results, entry));
        }
        return channels;
    };
    // One click on a result must play its link, select it and make the results group the active
    // one.
    auto playOnly = [this](int entry, const TChannel* channel) {
        ClickEntry(Bar().GroupAt(2), entry);
        EXPECT_EQ(program_->players.player->played.back(), std::string(channel->Link()));
        EXPECT_EQ(Bar().SelectedEntry(Bar().GroupAt(2)), entry);
        EXPECT_EQ(Bar().ActiveGroup(), Bar().GroupAt(2));
    };
    // Checks that the results were rebuilt: there are exactly three groups, the right channels are
    // shown, no entry is chosen, no group is active, the keyboard cursor is elsewhere and the
    // group is open.
    auto shownAnew = [&](const std::string& text) {
        SCOPED_TRACE(text);
        ASSERT_EQ(GroupCaptions(), (std::vector<QString>{"My Channels", "My Favorites", "Search Results"}));
        EXPECT_EQ(shown(), found(text));
        const TChannelBarGroup results = Bar().GroupAt(2);
        EXPECT_EQ(Bar().SelectedEntry(results), -1);
        EXPECT_TRUE(Bar().ActiveGroup().IsNull());
        EXPECT_NE(Bar().CurrentGroup(), results) << "the keyboard cursor left the results";
        EXPECT_TRUE(Bar().isExpanded(Bar().GroupIndex(results)));
    };
    // These checks on the directory's data make sure that each step below narrows the results or
    // keeps them, so every step checks something.
    ASSERT_GT(found("N").size(), found("Ne").size());
    ASSERT_EQ(found("Ne"), found("New")) << "the directory has a step that drops no result";
    ASSERT_GT(found("News").size(), found("News ").size());
    ASSERT_FALSE(found("News ").empty());

    // After "Ne" is typed, the last key, e, has searched "N".
    TypeInSearchBox("Ne");
    shownAnew("N");
    // Tab leaves the box, which searches the whole text, "Ne".
    Key(Qt::Key_Tab);
    shownAnew("Ne");
    playOnly(1, found("Ne")[1]);

    // The same results again: the entry played is no longer chosen.
    TypeInSearchBox("w");
    shownAnew("Ne");
    Key(Qt::Key_Tab);
    shownAnew("New");
    playOnly(0, found("New")[0]);

    // The last key, the space, searches "News"; leaving the box then searches "News " with its
    // trailing space, which by the earlier check finds fewer channels.
    TypeInSearchBox("s ");
    shownAnew("News");
    Key(Qt::Key_Tab);
    shownAnew("News ");
    playOnly(0, found("News ")[0]);

    // A click on cxButton1 ends the search, and the groups of the directory come back.
    MouseClick(*Window().cxButton1);
    EXPECT_GT(GroupCaptions().size(), 3u) << "the directory is back";
}

TEST_F(MainWindowTest, EscapeInTheSearchBoxChangesNothing) {
    TypeInSearchBox("News");
    std::vector<QString> before = GroupCaptions();
    ASSERT_EQ(before.back(), "Search Results");
    const int found = Bar().EntryCount(Bar().GroupAt(2));
    // The spy starts after the typing, so it counts only signals from the Escape key.
    QSignalSpy keys(Window().cmbSearch, &TSearchBox::KeyPressed);
    Key(Qt::Key_Escape);
    EXPECT_EQ(keys.count(), 0) << "no search";
    EXPECT_EQ(Window().cmbSearch->currentText(), "News");
    EXPECT_EQ(GroupCaptions(), before);
    EXPECT_EQ(Bar().EntryCount(Bar().GroupAt(2)), found);
}

TEST_F(MainWindowTest, ClearingAndLeavingTheSearchBoxBringsTheDirectoryBack) {
    std::vector<QString> directory = GroupCaptions();
    ASSERT_GT(directory.size(), 2u);
    TypeInSearchBox("DW");
    EXPECT_EQ(GroupCaptions().size(), 3u);

    // Ctrl+A selects the whole text, and Backspace then clears it.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    ASSERT_EQ(Window().cmbSearch->currentText(), "");
    // Leaving an empty box restores the directory exactly as it was before the search.
    Key(Qt::Key_Tab);
    EXPECT_FALSE(Window().cmbSearch->hasFocus());
    EXPECT_EQ(GroupCaptions(), directory);
}

TEST_F(MainWindowTest, OnlyTheUsersOwnEntriesOfferRemoveChannel) {
    // Without a search, group 2 is a directory group, not one of the user's own groups.
    TChannelBarGroup country = Bar().GroupAt(2);
    const TChannel* channel = Bar().EntryChannel(country, 0);
    ClickEntry(country, 0);
    // Make Favorite works on the entry just clicked, and saves the favorite under the program's
    // home folder.
    ClickToolButton(Window().actMakeFavorite);
    ASSERT_EQ(Bar().EntryCount(Window().groupMyFavorites), 1);
    const std::string favorites = (home_ / "Vistrel" / "favorites.xml").string();
    EXPECT_NE(test::ReadFileBytes(favorites).find("<channel>"), std::string::npos);

    // A right-click on a directory entry opens no channel menu.
    ClickEntry(country, 0, Qt::RightButton);
    EXPECT_FALSE(Window().menuChannel->isVisible());

    ClickEntry(Window().groupMyFavorites, 0, Qt::RightButton);
    EXPECT_TRUE(Window().menuChannel->isVisible());
    EXPECT_EQ(Bar().ActiveGroup(), Window().groupMyFavorites);
    EXPECT_EQ(Bar().SelectedEntry(Window().groupMyFavorites), 0);
    // Delete1 removes the favorite from both the bar and the saved file, while the directory entry
    // stays the same channel.
    ASSERT_TRUE(ChooseFromMenu(*Window().menuChannel, *Window().Delete1));

    EXPECT_EQ(Bar().EntryCount(Window().groupMyFavorites), 0);
    EXPECT_EQ(test::ReadFileBytes(favorites).find("<channel>"), std::string::npos);
    EXPECT_EQ(Bar().EntryChannel(country, 0), channel);
}

TEST_F(MainWindowTest, RemoveChannelWithNothingSelectedDoesNothing) {
    GetChannelManager().AddCustomChannel("Mine", "http://mine");
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    ClickEntry(Window().groupMyChannels, 0, Qt::RightButton);
    ASSERT_TRUE(Window().menuChannel->isVisible());
    // No input leaves the menu open without a selected entry; the selection goes from under it.
    Bar().SelectEntry(Window().groupMyChannels, -1);
    // With no entry selected, Delete1 leaves both the bar and the channel manager unchanged.
    ASSERT_TRUE(ChooseFromMenu(*Window().menuChannel, *Window().Delete1));
    EXPECT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    EXPECT_EQ(GetChannelManager().CustomChannelCount(), 1);
}

TEST_F(MainWindowTest, ClickingAnEntryNamesTheChannelInThePlayerBoxAndPlaysIt) {
    EXPECT_EQ(Window().gbPlayer->title(), "Now Watching:");
    TChannelBarGroup country = Bar().GroupAt(2);
    const TChannel* channel = Bar().EntryChannel(country, 0);
    ClickEntry(country, 0);
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + std::string(channel->Name()));
    EXPECT_EQ(program_->players.player->played, std::vector<std::string>{std::string(channel->Link())});
    EXPECT_EQ(Window().edtMediaSource->text().toStdString(), channel->Link());

    // A typed link plays without touching the caption.
    MouseClick(*Window().edtMediaSource);
    Key(Qt::Key_A, Qt::ControlModifier);
    // The surrounding spaces are typed on purpose; the link that plays has them trimmed, and the
    // caption still names the clicked channel.
    KeyClicks(Window(), "  http://typed/stream  ");
    Key(Qt::Key_Return);
    EXPECT_EQ(program_->players.player->played.back(), "http://typed/stream");
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + std::string(channel->Name()));

    // The Go button at the box's end plays what the box holds.
    KeyClicks(Window(), "2");
    QToolButton* go = nullptr;
    // The Go button is looked up among the line edit's child tool buttons by the object name of
    // its action.
    for (QToolButton* button : Window().edtMediaSource->findChildren<QToolButton*>()) {
        if (button->defaultAction() != nullptr &&
            button->defaultAction()->objectName() == "edtMediaSourceGo") {
            go = button;
        }
    }
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->isVisible());
    MouseClick(*go);
    // Three plays in all: the click on the entry, Return, and Go.
    EXPECT_EQ(program_->players.player->played.size(), 3u);
    EXPECT_EQ(program_->players.player->played.back(), "http://typed/stream  2");
}

TEST_F(MainWindowTest, AViewToggleTakesEffectAtOnceAndIsKeptAfterARestart) {
    EXPECT_TRUE(Window().actMyChannelsView->isChecked());
    EXPECT_TRUE(Bar().IsGroupVisible(Window().groupMyChannels));
    ChooseFromViewMenu(Window().actMyChannelsView);
    ChooseFromViewMenu(Window().actSearchChannelView);
    EXPECT_FALSE(Bar().IsGroupVisible(Window().groupMyChannels));
    EXPECT_FALSE(Window().groupSearch->isVisible());

    // The first program is destroyed before the second starts in the same home, so the second
    // starts from what the first left there.
    program_.reset();
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    EXPECT_FALSE(Window().actMyChannelsView->isChecked());
    EXPECT_FALSE(Bar().IsGroupVisible(Window().groupMyChannels));
    EXPECT_FALSE(Window().actSearchChannelView->isChecked());
    EXPECT_FALSE(Window().groupSearch->isVisible());
    EXPECT_TRUE(Window().actFavoriteChannelsView->isChecked());
    EXPECT_TRUE(Bar().IsGroupVisible(Window().groupMyFavorites));
}

TEST_F(MainWindowTest, CtrlGOpensAddCategoryAndSendToAFriendIsNeverVisible) {
    QString opened;
    // WhenReady runs the callback while the dialog's modal loop holds the key press; it records
    // the title and rejects the dialog so that Key can return.
    auto answering = WhenReady([&opened] {
        auto* dialog = qobject_cast<TfrmAddCategory*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        opened = dialog->windowTitle();
        dialog->reject();
        return true;
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(opened, "Add Category");

    EXPECT_FALSE(Window().actReferenceFriend->isVisible());
    QWidget* button = Window().barMainToolbar->widgetForAction(Window().actReferenceFriend);
    // The toolbar may have no button for the action at all, or one that is hidden; either passes.
    EXPECT_TRUE(button == nullptr || !button->isVisible());
}

TEST_F(MainWindowTest, AddChannelChecksItsFieldsAndEnterPressesAdd) {
    std::vector<QString> warnings;
    // Opening: first time the dialog is seen; LinkMissing: waiting for the warning about the empty
    // link; Added: the link was filled in and Add pressed.
    enum { Opening, LinkMissing, Added } step = Opening;
    auto answering = WhenReady([&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A warning box is answered with Return; returning false keeps the callback running so
        // that the dialog steps go on afterwards.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings.push_back(box->text());
            KeyClick(*box, Qt::Key_Return);
            return false;
        }
        auto* dialog = qobject_cast<TfrmAddChannel*>(modal);
        if (dialog == nullptr) {
            // Done once the dialog has closed.
            return step == Added;
        }
        // A click that opens a warning runs from a turn of its own, so that these turns go on
        // while the warning waits.
        auto clickAdd = [dialog] {
            QTimer::singleShot(0, dialog, [dialog] { MouseClick(*dialog->btnAdd); });
        };
        if (step == Opening) {
            step = LinkMissing;
            // Accelerators reach the active window only.
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            // Alt+L and Alt+N are the dialog's accelerators for the link and name fields.
            KeyClick(*dialog, Qt::Key_L, Qt::AltModifier);
            EXPECT_TRUE(dialog->edtLink->hasFocus());
            KeyClick(*dialog, Qt::Key_N, Qt::AltModifier);
            EXPECT_TRUE(dialog->edtName->hasFocus());
            KeyClicks(*dialog, "My TV");
            // Enter presses Add, the default button; the link is missing: a warning, and the
            // dialog stays.
            QTimer::singleShot(0, dialog, [dialog] { KeyClick(*dialog, Qt::Key_Return); });
        } else if (step == LinkMissing && !warnings.empty()) {
            step = Added;
            MouseClick(*dialog->edtLink);
            KeyClicks(*dialog, "rtsp://host/x");
            clickAdd();
        }
        return false;
    });
    ClickToolButton(Window().actAddChannel);

    // Exactly one warning is expected, for the empty link, and after it the channel is added under
    // the name typed.
    EXPECT_EQ(step, Added);
    EXPECT_EQ(warnings, std::vector<QString>{"Channel link should not be empty."});
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    EXPECT_EQ(Bar().EntryCaption(Window().groupMyChannels, 0), "My TV");
}

TEST_F(MainWindowTest, EscapeClosesAddChannelWithoutAdding) {
    auto answering = WhenReady([] {
        auto* dialog = qobject_cast<TfrmAddChannel*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        MouseClick(*dialog->edtName);
        KeyClicks(*dialog, "Name");
        MouseClick(*dialog->edtLink);
        KeyClicks(*dialog, "http://link");
        // Escape closes the dialog although both fields hold text; neither the bar nor the channel
        // manager gains a channel.
        KeyClick(*dialog, Qt::Key_Escape);
        return true;
    });
    ClickToolButton(Window().actAddChannel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Bar().EntryCount(Window().groupMyChannels), 0);
    EXPECT_EQ(GetChannelManager().CustomChannelCount(), 0);
}

TEST_F(MainWindowTest, EnterInAddCategoryAddsTheGroupAtTheEnd) {
    auto answering = WhenReady([] {
        auto* dialog = qobject_cast<TfrmAddCategory*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        MouseClick(*dialog->edtName);
        KeyClicks(*dialog, "Music");
        // Enter accepts the dialog, and the new group is expected last in the bar.
        KeyClick(*dialog, Qt::Key_Return);
        return true;
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(GroupCaptions().back(), "Music");
}

// A channel's name shows in the bar exactly as it is, also with "&&" in it.
TEST_F(MainWindowTest, EntriesShowChannelNamesAsTheyAre) {
    GetChannelManager().AddCustomChannel("Tom && Jerry & Co", "http://cartoons");
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    // Used only to open the group and scroll the entry into view; the point it returns is not
    // needed.
    EntryPoint(Window().groupMyChannels, 0);
    const QModelIndex entry = Bar().EntryIndex(Window().groupMyChannels, 0);
    // Both the shown text and the accessible text keep "&&" and the single "&" as they are.
    EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), "Tom && Jerry & Co");
    EXPECT_EQ(entry.data(Qt::AccessibleTextRole).toString(), "Tom && Jerry & Co");
}

// The background check that starts with the window finds a newer version: the download dialog
// opens over the main window, and Later closes it without fetching anything.
TEST(MainWindowUpdateTest, ANewerVersionOpensTheDownloadDialogOverTheWindow) {
    // Builds without the update check skip this test.
    if (!kSelfUpdateBuilt) {
        GTEST_SKIP() << "this build leaves the update check out";
    }
    test::LocalHttpServer server;
    // Counts the requests for the program file; pressing Later must leave it at zero.
    std::atomic<int> downloads{0};
    test::HttpResponse manifest;
    // The manifest names a version the test expects to be newer, and points its download link back
    // at the same local server.
    manifest.Body = "<update><version>99.0.0.0</version><url>" + server.Url("/vistrel") +
                    "</url><sha256>00</sha256></update>";
    server.Serve("/update.xml", manifest);
    server.Serve("/vistrel", [&downloads](const test::HttpRequest&) {
        ++downloads;
        test::HttpResponse program;
        program.Body = "program";
        return program;
    });
    struct {
        QString title;
        QWidget* owner = nullptr;
    } seen;
    auto answering = WhenReady([&seen] {
        auto* dialog = qobject_cast<TDownloadUpdateView*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        // Records the dialog's title and parent, then presses Later.
        seen = {dialog->windowTitle(), dialog->parentWidget()};
        MouseClick(*dialog->btnLater);
        return true;
    });
    // A plain TEST has no fixture, so it makes its own home and starts the program with the update
    // manifest's address.
    test::TempDir home;
    TProgramFixture program(home.Path().string(), server.Url("/update.xml"));

    // The check runs in the background, so the test waits up to 20 seconds for the callback to
    // record the dialog's owner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.owner != nullptr; }, 20000));
    EXPECT_EQ(seen.title, "Updated Version Available");
    EXPECT_EQ(seen.owner, program.window.get());
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 20000));
    EXPECT_EQ(downloads, 0);
}

// Pictures of the window for people to look at, in the build tree.
TEST_F(MainWindowTest, ScreenshotsOfTheWindow) {
    // The pictures go into a screenshots folder next to the folder returned by ProgramDir, which
    // is created if it is missing.
    const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    Window().resize(900, 640);
    auto save = [&](const char* name) {
        Bar().Publish();
        // The short wait processes pending events so the bar is repainted before the window is
        // grabbed.
        QTest::qWait(100);
        EXPECT_TRUE(Window().grab().save(QString::fromStdString((folder / name).string())));
    };
    GetChannelManager().AddCustomChannel("My camera", "rtsp://camera.local/stream");
    // Opens two directory groups so the picture shows entries as well as headers.
    Bar().SetGroupExpanded(Bar().GroupAt(3), true);
    Bar().SetGroupExpanded(Bar().GroupAt(5), true);
    save("main-window-by-country.png");
    // actGroupBy switches the bar from grouping by country to grouping by category before the
    // second picture.
    ClickToolButton(Window().actGroupBy);
    Bar().SetGroupExpanded(Bar().GroupAt(2), true);
    save("main-window-by-category.png");
    TypeInSearchBox("News");
    save("main-window-search.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "main-window-search.png"));
}

} // namespace
} // namespace vistrel
