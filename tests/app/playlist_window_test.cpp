/*
 * Tests opening playlists in the main window through real keyboard, mouse and drag input: Ctrl+O
 * with a file dialog, Ctrl+Shift+O with an address dialog, a dropped file, and direct calls to
 * OpenPlaylists. Each test gets a fresh program whose home is a temporary directory, plus a second
 * temporary directory for the playlist files it writes. The helpers read the channel bar's groups
 * by caption after publishing them, and click headers and entries at their on-screen centres.
 * Modal dialogs are answered by WhenReady timers, which must be created before the input that
 * opens the dialog and kept alive while it runs. Playback is checked through the recording
 * player's lists of played links and headers.
 */
#include "app/ProgramFixture.h"
#include "core/Playlist.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/ChannelBar.h"
#include "ui/SearchBox.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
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

// Upper bound in milliseconds for every wait on opening, searching or downloading. qWaitFor
// returns false when it passes, so a load that never ends fails its assertion rather than hanging
// the test.
constexpr int kBoundMs = 20000;

// Two channels in one "News" group. The first carries a user agent on its EXTINF line and a
// referrer on the EXTVLCOPT line after it; the second has neither. The tests can therefore tell
// that headers belong to their own entry, and the group is captioned "News (2)".
const std::string kNews = "#EXTM3U\n"
                          "#EXTINF:-1 group-title=\"News\" http-user-agent=\"Box/1.0\",Guarded News\n"
                          "#EXTVLCOPT:http-referrer=http://ref.example/\n"
                          "http://127.0.0.1:1/guarded\n"
                          "#EXTINF:-1 group-title=\"News\",Open News\nhttp://127.0.0.1:1/open\n";

class PlaylistWindowTest : public testing::Test {
protected:
    // home_ is declared before program_, so the home directory exists when the program starts.
    // Members are destroyed in reverse order, so the program ends before either temporary
    // directory goes.
    PlaylistWindowTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }

    // Publishes first so that pending changes reach the bar. The captions come back in display
    // order, which one test compares as a whole.
    std::vector<QString> GroupCaptions() {
        Bar().Publish();
        std::vector<QString> captions;
        for (int position = 0; position < Bar().GroupCount(); ++position) {
            captions.push_back(Bar().GroupCaption(Bar().GroupAt(position)));
        }
        return captions;
    }

    // Polls rather than checking once, because playlists and searches finish asynchronously; every
    // poll publishes again.
    bool WaitForGroup(const QString& caption) {
        return QTest::qWaitFor(
            [&] {
                std::vector<QString> captions = GroupCaptions();
                return std::find(captions.begin(), captions.end(), caption) != captions.end();
            },
            kBoundMs);
    }

    // Returns a default-constructed group when no caption matches. The tests read its serial as 0
    // to confirm that a group has gone.
    TChannelBarGroup GroupNamed(const QString& caption) {
        Bar().Publish();
        for (int position = 0; position < Bar().GroupCount(); ++position) {
            if (Bar().GroupCaption(Bar().GroupAt(position)) == caption) {
                return Bar().GroupAt(position);
            }
        }
        return {};
    }

    // Scrolls before measuring, since the visual rectangle of a row out of view does not lie on
    // the viewport and a click there would miss.
    QPoint HeaderPoint(TChannelBarGroup group) {
        QModelIndex header = Bar().GroupIndex(group);
        Bar().scrollTo(header);
        return Bar().visualRect(header).center();
    }

    // Clicks the header only when the group is collapsed, so the entry rows exist before the entry
    // is clicked.
    void ClickEntry(TChannelBarGroup group, int entry) {
        QModelIndex header = Bar().GroupIndex(group);
        if (!Bar().isExpanded(header)) {
            MouseClick(*Bar().viewport(), HeaderPoint(group));
        }
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        MouseClick(*Bar().viewport(), Bar().visualRect(index).center());
    }

    // Writes into files_, not home_, so playlist files stay apart from the program's own files.
    std::string WritePlaylist(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = files_.Path() / name;
        test::WriteFileBytes(path, bytes);
        return path.string();
    }

    // Answers the next modal dialog of that kind by typing the text into it and pressing Enter.
    template <class TDialog>
    std::unique_ptr<QTimer> TypeIntoDialog(const std::string& text, bool* answered) {
        return WhenReady([text, answered] {
            // The check returns false until a visible modal of type TDialog exists and some widget
            // has focus, because the typed keys go to the focused widget.
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || QApplication::focusWidget() == nullptr) {
                return false;
            }
            KeyClicks(*dialog, QString::fromStdString(text));
            KeyClick(*dialog, Qt::Key_Return);
            *answered = true;
            return true;
        });
    }

    test::TempDir home_;
    test::TempDir files_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(PlaylistWindowTest, CtrlOOpensAFileWhoseChannelsPlayWithTheirHeaders) {
    const std::string file = WritePlaylist("evening.m3u", kNews);
    bool answered = false;
    // The dialog runs modally inside the key press, so the answer is armed first. That is why
    // answered can be asserted as soon as KeyClick returns.
    auto answering = TypeIntoDialog<QFileDialog>(file, &answered);
    KeyClick(Window(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answered) << "no file dialog took the name";
    ASSERT_TRUE(WaitForGroup("News (2)"));
    EXPECT_TRUE(Window().statusBar()->currentMessage().contains("2 channels"))
        << Window().statusBar()->currentMessage().toStdString();
    // A local file has already finished loading, so the cancel button, which shows only during a
    // download, is hidden.
    EXPECT_FALSE(Window().btnCancelPlaylist->isVisible());

    TChannelBarGroup news = GroupNamed("News (2)");
    test::TRecordingPlayer& player = *program_->players.player;
    ClickEntry(news, 0);
    ClickEntry(news, 1);
    // Each click plays exactly once: one link per entry clicked.
    ASSERT_EQ(player.played.size(), 2u);
    EXPECT_EQ(player.played[0], "http://127.0.0.1:1/guarded");
    EXPECT_EQ(player.headers[0].userAgent, "Box/1.0");
    EXPECT_EQ(player.headers[0].referrer, "http://ref.example/");
    EXPECT_EQ(player.played[1], "http://127.0.0.1:1/open");
    // The second entry has no headers, which shows the first entry's headers did not carry over.
    EXPECT_TRUE(player.headers[1].Empty());

    // The search finds the playlist's channels too.
    MouseClick(*Window().cmbSearch->lineEdit());
    // The trailing newline presses Enter, which starts the search.
    KeyClicks(Window(), "Guarded\n");
    ASSERT_TRUE(WaitForGroup("Search Results"));
    TChannelBarGroup results = GroupNamed("Search Results");
    ASSERT_EQ(Bar().EntryCount(results), 1);
    EXPECT_EQ(Bar().EntryCaption(results, 0), "Guarded News");
}

// The search goes on over what is opened meanwhile: its results take the playlist's channels in,
// and one of them plays with the headers of its entry.
TEST_F(PlaylistWindowTest, APlaylistOpenedDuringASearchJoinsItsResults) {
    MouseClick(*Window().cmbSearch->lineEdit());
    KeyClicks(Window(), "News\n");
    ASSERT_TRUE(WaitForGroup("Search Results"));
    // Entries found in the directory before the playlist opens; the playlist's entries are
    // expected to follow them.
    const int fromDirectory = Bar().EntryCount(GroupNamed("Search Results"));

    Window().OpenPlaylists({WritePlaylist("evening.m3u", kNews)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Bar().EntryCount(GroupNamed("Search Results")) == fromDirectory + 2; }, kBoundMs));
    // While results are shown, the bar lists only these three groups; the playlist's own "News
    // (2)" group does not appear.
    EXPECT_EQ(GroupCaptions(), (std::vector<QString>{"My Channels", "My Favorites", "Search Results"}));
    const TChannelBarGroup results = GroupNamed("Search Results");
    EXPECT_EQ(Bar().EntryCaption(results, fromDirectory), "Guarded News");
    EXPECT_EQ(Bar().EntryCaption(results, fromDirectory + 1), "Open News");
    // Drawn, which captions the entries in view from their channels.
    Bar().grab();

    // The entry is clicked inside the results group, yet it still plays with its playlist headers.
    ClickEntry(results, fromDirectory);
    test::TRecordingPlayer& player = *program_->players.player;
    ASSERT_FALSE(player.played.empty());
    EXPECT_EQ(player.played.back(), "http://127.0.0.1:1/guarded");
    EXPECT_EQ(player.headers.back().userAgent, "Box/1.0");
}

TEST_F(PlaylistWindowTest, AnAddressFromCtrlShiftOCanBeRefreshedAndRemoved) {
    test::LocalHttpServer server;
    test::HttpResponse list;
    list.Body = kNews;
    server.Serve("/tv.m3u", list);
    bool answered = false;
    auto answering = TypeIntoDialog<QInputDialog>(server.Url("/tv.m3u"), &answered);
    KeyClick(Window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(answered) << "no address dialog took the address";
    // The address dialog returns the URL, and the downloaded body yields the same "News (2)" group
    // as the file.
    ASSERT_TRUE(WaitForGroup("News (2)"));

    test::HttpResponse newer;
    newer.Body = "#EXTINF:-1 group-title=\"Sport\",Match\nhttp://127.0.0.1:1/match\n";
    server.Serve("/tv.m3u", newer);
    // A right click on a playlist's header opens the playlist menu, and Refresh is offered because
    // the playlist came from an address.
    MouseClick(*Bar().viewport(), HeaderPoint(GroupNamed("News (2)")), Qt::RightButton);
    ASSERT_TRUE(Window().menuPlaylist->isVisible());
    EXPECT_TRUE(Window().actRefreshPlaylist->isVisible());
    ASSERT_TRUE(ChooseFromMenu(*Window().menuPlaylist, *Window().actRefreshPlaylist));
    ASSERT_TRUE(WaitForGroup("Sport (1)"));
    // Serial 0 means no group matched the caption, so refreshing replaced the old contents instead
    // of adding to them.
    EXPECT_EQ(GroupNamed("News (2)").serial, 0u);

    QString question;
    // Records the confirmation text and presses Yes; nothing is removed before the answer.
    auto confirming = WhenReady([&question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return false;
        }
        question = box->text();
        MouseClick(*box->button(QMessageBox::Yes));
        return true;
    });
    MouseClick(*Bar().viewport(), HeaderPoint(GroupNamed("Sport (1)")), Qt::RightButton);
    ASSERT_TRUE(ChooseFromMenu(*Window().menuPlaylist, *Window().actRemovePlaylist));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GroupNamed("Sport (1)").serial == 0; }, kBoundMs));
    // The playlist is named after the host of its address.
    EXPECT_EQ(question, "Remove the playlist \"127.0.0.1\" and its channels?");
}

TEST_F(PlaylistWindowTest, APlaylistThatNamesAGuideOffersItOnceAndYesFetchesIt) {
    test::LocalHttpServer server;
    test::HttpResponse guide;
    guide.Body = "<?xml version=\"1.0\"?><tv><channel id=\"n\"><display-name>Open News</display-name>"
                 "</channel></tv>";
    server.Serve("/first.xml", guide);
    server.Serve("/second.xml", guide);
    server.Serve("/third.xml", guide);
    // The guide attribute names each path's address, separated by commas.
    auto playlistNaming = [&](const std::string& guidePaths, const std::string& group) {
        std::string addresses;
        for (std::size_t from = 0; from < guidePaths.size();) {
            const std::size_t comma = std::min(guidePaths.find(',', from), guidePaths.size());
            addresses += (addresses.empty() ? "" : ",") + server.Url(guidePaths.substr(from, comma - from));
            from = comma + 1;
        }
        return "#EXTM3U url-tvg=\"" + addresses + "\"\n#EXTINF:-1 group-title=\"" + group +
               "\",Open News\nhttp://127.0.0.1:1/open\n";
    };
    std::vector<QString> questions;
    // Answers every question about a guide: No to the first address, Yes to the second.
    auto answering = WhenReady([&questions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible() && box->text().contains("TV guide")) {
            questions.push_back(box->text());
            // Declines any question naming first.xml and accepts all others.
            MouseClick(*box->button(box->text().contains("first.xml") ? QMessageBox::No : QMessageBox::Yes));
        }
        // Returning false keeps the timer watching, so later questions are answered too.
        return false;
    });
    struct Opening {
        const char* file;
        const char* guidePath;
        const char* group;
        // The total number of guide questions expected once this opening has settled, counted
        // across all openings.
        size_t questionsAfter;
    };
    // The first address twice (asked once), then the second; then a list naming all three, which
    // asks only about the third.
    for (const Opening& opening :
         {Opening{"one.m3u", "/first.xml", "One", 1}, Opening{"two.m3u", "/first.xml", "Two", 1},
          Opening{"three.m3u", "/second.xml", "Three", 2},
          Opening{"four.m3u", "/first.xml,/second.xml,/third.xml", "Four", 3}}) {
        SCOPED_TRACE(opening.file);
        // Declined and accepted addresses are both remembered: "four.m3u" names all three, yet it
        // adds only one question.
        const std::string file = WritePlaylist(opening.file, playlistNaming(opening.guidePath, opening.group));
        bool answered = false;
        auto typing = TypeIntoDialog<QFileDialog>(file, &answered);
        KeyClick(Window(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(answered) << "no file dialog took the name";
        ASSERT_TRUE(WaitForGroup(QString(opening.group) + " (1)"));
        // The question comes once the opening has finished; the next opening waits for its answer.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return questions.size() >= opening.questionsAfter && QApplication::activeModalWidget() == nullptr; },
            kBoundMs));
        // Back to the window, as a person would after answering.
        Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }
    auto fetched = [&](const std::string& target) {
        for (const test::HttpRequest& request : server.Requests()) {
            if (request.Target == target) {
                return true;
            }
        }
        return false;
    };
    // Fetching follows a Yes asynchronously, so the requests are polled for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return questions.size() == 3 && fetched("/second.xml") && fetched("/third.xml"); }, kBoundMs))
        << questions.size();
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(server.Url("/first.xml"))));
    EXPECT_TRUE(questions[1].contains(QString::fromStdString(server.Url("/second.xml"))));
    EXPECT_TRUE(questions[2].contains(QString::fromStdString(server.Url("/third.xml"))));
    // The last question names only the one new address, not the whole comma-separated attribute.
    EXPECT_FALSE(questions[2].contains(","));
    // A declined guide is never fetched, even when it is named again.
    EXPECT_FALSE(fetched("/first.xml"));
}

TEST_F(PlaylistWindowTest, AFileDroppedOnTheWindowOpensAndAFileIsNotRefreshable) {
    const std::string file = WritePlaylist("dropped.m3u8", "#EXTINF:-1,Loose\nhttp://127.0.0.1:1/loose\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint middle = Window().rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    // The drag must be accepted on entering, otherwise no drop would follow in a real drag.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &drop);
    // The group is captioned with the file name without its extension.
    ASSERT_TRUE(WaitForGroup("dropped (1)"));

    MouseClick(*Bar().viewport(), HeaderPoint(GroupNamed("dropped (1)")), Qt::RightButton);
    ASSERT_TRUE(Window().menuPlaylist->isVisible());
    EXPECT_FALSE(Window().actRefreshPlaylist->isVisible());
    // Closes the menu so that it does not stay open over the input that follows.
    Window().menuPlaylist->close();

    // Text that is no address is not taken.
    QMimeData text;
    text.setText("just some words");
    QDragEnterEvent refused(middle, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted event afterwards could only come from the window's handler.
    refused.setAccepted(false);
    QApplication::sendEvent(&Window(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(PlaylistWindowTest, CancelInTheStatusBarEndsASlowDownloadWhileTheWindowStaysUsable) {
    test::LocalHttpServer server;
    server.Serve("/slow.m3u", test::HttpResponse::Silent());
    Window().OpenPlaylists({server.Url("/slow.m3u")});
    // The button and the progress bar show while the download is pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().btnCancelPlaylist->isVisible(); }, kBoundMs));
    EXPECT_TRUE(Window().barPlaylistProgress->isVisible());

    MouseClick(*Window().cmbSearch->lineEdit());
    KeyClicks(Window(), "DW\n");
    // The search still runs and answers while the download is pending.
    EXPECT_TRUE(WaitForGroup("Search Results"));

    bool boxShown = false;
    // Counts and closes any message box, and returns false to keep watching until the end of the
    // test.
    auto watching = WhenReady([&boxShown] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr) {
            boxShown = true;
            QApplication::activeModalWidget()->close();
        }
        return false;
    });
    MouseClick(*Window().btnCancelPlaylist);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().btnCancelPlaylist->isVisible(); }, kBoundMs));
    EXPECT_FALSE(Window().barPlaylistProgress->isVisible());
    // A message would have come with the end of the download, before the button went.
    EXPECT_FALSE(boxShown);
}

TEST_F(PlaylistWindowTest, AFileThatIsNoPlaylistIsRefusedWithItsName) {
    const std::string file = WritePlaylist("page.m3u", "<!DOCTYPE html><html><body>Sign in</body></html>");
    QString warning;
    auto answering = WhenReady([&warning] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return false;
        }
        warning = box->text();
        KeyClick(*box, Qt::Key_Return);
        return true;
    });
    // Counted before opening, so the check after opening can tell that no group was added.
    const size_t groupsBefore = GroupCaptions().size();
    Window().OpenPlaylists({file});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warning.isEmpty(); }, kBoundMs));
    // The warning quotes the full path that was passed to OpenPlaylists.
    EXPECT_EQ(warning.toStdString(), "\"" + file + "\" is not a playlist that Vistrel can open (M3U or M3U8).");
    EXPECT_EQ(GroupCaptions().size(), groupsBefore);
    // A refused file leaves no saved playlist list in the program's home.
    EXPECT_FALSE(std::filesystem::exists(home_.Path() / "Vistrel" / "playlists.xml"));
}

} // namespace
} // namespace vistrel
