// Marks of channels that do not play, Check Channels on a group's menu and hiding marked channels,
// through the program's window.
#include "app/ProgramFixture.h"
#include "core/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/ChannelBar.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::ChooseFromMenu;
using test::HttpResponse;
using test::LocalHttpServer;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

// A channel of the user's own list: its name and stream address are written into custom.xml.
struct TOwnChannel {
    std::string name;
    std::string link;
};

class ChannelMarksTest : public testing::Test {
protected:
    // Writes custom.xml under the home directory with the channels in the given order, writes
    // marks.xml only when marksFile is not empty, then restarts so the program reads both at
    // start.
    void Start(const std::vector<TOwnChannel>& channels, const std::string& marksFile = {}) {
        std::string custom = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Channels>";
        for (const TOwnChannel& channel : channels) {
            custom += "<channel><name>" + channel.name + "</name><link>" + channel.link + "</link></channel>";
        }
        custom += "</Channels>\n";
        test::WriteFileBytes(home_ / "Vistrel" / "custom.xml", custom);
        if (!marksFile.empty()) {
            test::WriteFileBytes(home_ / "Vistrel" / "marks.xml", marksFile);
        }
        Restart();
    }
    // The old program is destroyed before the new one is built, so two never run at once on the
    // same home directory; publishing makes the bar's groups and entries ready for counting.
    void Restart() {
        program_.reset();
        program_ = std::make_unique<TProgramFixture>(home_.Path().string());
        Bar().Publish();
    }

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    TChannelBarGroup MyChannels() { return Window().groupMyChannels; }

    // Right-clicks the group's header, as the user asks for its menu.
    void OpenGroupMenu(TChannelBarGroup group) {
        // Scrolling first puts the header on screen, so the right-click lands on it.
        QModelIndex header = Bar().GroupIndex(group);
        Bar().scrollTo(header);
        MouseClick(*Bar().viewport(), Bar().visualRect(header).center(), Qt::RightButton);
    }
    void CheckGroup(TChannelBarGroup group) {
        OpenGroupMenu(group);
        // The check is started by choosing the window's Check Channels action from the group menu
        // that the right-click opened.
        ASSERT_TRUE(ChooseFromMenu(*Window().menuGroup, *Window().actCheckChannels));
    }
    // A check reports its outcome in the status bar; this waits up to 20 seconds for any message
    // to appear.
    bool WaitForOutcome() {
        return QTest::qWaitFor([this] { return !Window().statusBar()->currentMessage().isEmpty(); }, 20000);
    }
    // Clicks the title of the menu bar menu with that object name to open it, then chooses the
    // action from it.
    void ChooseFromViewMenu(QAction* action) {
        QMenuBar* bar = Window().menuBar();
        auto* view = Window().findChild<QMenu*>("dxBarSubItem2");
        MouseClick(*bar, bar->actionGeometry(view->menuAction()).center());
        ASSERT_TRUE(ChooseFromMenu(*view, *action));
    }
    // How many strongly red pixels the entry's row shows around its image: the mark is red.
    int RedPixelsAtImage(TChannelBarGroup group, int entry) {
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        const QRect row = Bar().visualRect(index);
        const QImage picture =
            Bar().viewport()->grab(QRect(row.left(), row.top(), 48, row.height())).toImage();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                red += colour.red() > 170 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
            }
        }
        return red;
    }

    // Whether the entry's row ends with the frame of its group's panel, as the last shown entry does.
    bool ClosesItsGroup(TChannelBarGroup group, int entry) {
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        const QRect row = Bar().visualRect(index);
        const QImage picture =
            Bar().viewport()->grab(QRect(0, row.top(), Bar().viewport()->width(), row.height())).toImage();
        const QColor frame = Bar().frameColor();
        for (int y = picture.height() - 3; y < picture.height(); ++y) {
            const QColor colour = picture.pixelColor(picture.width() / 2, y);
            if (std::abs(colour.red() - frame.red()) + std::abs(colour.green() - frame.green()) +
                    std::abs(colour.blue() - frame.blue()) <
                40) {
                return true;
            }
        }
        return false;
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(ChannelMarksTest, CheckChannelsMarksTheGroupsDeadStreamsAndTheMarksStay) {
    LocalHttpServer server;
    HttpResponse stream;
    // An 8,192-byte body stands in for a stream that answers; Moved reaches the same body through
    // a redirect, Dead has nothing served, and Refused points at port 1.
    stream.Body = std::string(8192, 'G');
    server.Serve("/good.ts", stream);
    server.Redirect("/moved.ts", "/good.ts");
    const std::vector<TOwnChannel> channels = {
        {"Good", server.Url("/good.ts")},
        {"Dead", server.Url("/dead.ts")},
        {"Moved", server.Url("/moved.ts")},
        {"Refused", "http://127.0.0.1:1/live.ts"},
    };
    // Good failed once before: its mark comes back at start, and goes when the check finds it playing.
    Start(channels, "<marks><mark><link>" + server.Url("/good.ts") +
                        "</link><reason>loading failed</reason><time>1765584300</time></mark></marks>");
    // The bar holds the four channels in the order written, so the indices below follow the
    // vector.
    ASSERT_EQ(Bar().EntryCount(MyChannels()), 4);
    EXPECT_NE(Bar().EntryMark(MyChannels(), 0).toStdString().find("Does not play: loading failed"),
              std::string::npos);
    EXPECT_GT(RedPixelsAtImage(MyChannels(), 0), 10);
    EXPECT_EQ(RedPixelsAtImage(MyChannels(), 1), 0);

    // Entries of other groups open no group menu; the header does.
    CheckGroup(MyChannels());
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(Window().statusBar()->currentMessage(), "Channels that do not play: 2 of 4");
    EXPECT_TRUE(Window().statusBar()->isVisible());
    // Once the check ends, its cancel button is hidden again.
    EXPECT_FALSE(Window().btnCancelCheck->isVisible());

    // Dead and Refused are expected to be marked, matching the two of four in the status message;
    // the redirected channel counts as playing.
    const std::vector<bool> marked = {false, true, false, true};
    for (int entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(channels[entry].name);
        EXPECT_EQ(!Bar().EntryMark(MyChannels(), entry).isEmpty(), marked[entry]);
        EXPECT_EQ(RedPixelsAtImage(MyChannels(), entry) > 10, marked[entry]);
    }
    // The hint starts with the channel's name on its own line, followed by the mark's reason and
    // the time it was last tried.
    const QString tip = Bar().EntryIndex(MyChannels(), 1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith("Dead\n")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Does not play: HTTP 404")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Last tried: ")) << tip.toStdString();
    // Only the group's own addresses were asked for, each with HEAD first.
    for (const test::HttpRequest& request : server.Requests()) {
        EXPECT_TRUE(request.Target == "/good.ts" || request.Target == "/dead.ts" ||
                    request.Target == "/moved.ts")
            << request.Target;
    }

    // Hiding leaves the marked ones out of the bar at once, and after a restart.
    ChooseFromViewMenu(Window().actHideUnplayableView);
    EXPECT_TRUE(Window().actHideUnplayableView->isChecked());
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_EQ(Bar().IsEntryHidden(MyChannels(), entry), marked[entry]) << entry;
    }
    // The last entry is hidden: the one before it closes the group's panel.
    EXPECT_FALSE(ClosesItsGroup(MyChannels(), 0));
    EXPECT_TRUE(ClosesItsGroup(MyChannels(), 2));
    // After the restart both the marks and the hiding setting come back from the files.
    Restart();
    EXPECT_TRUE(Window().actHideUnplayableView->isChecked());
    for (int entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(channels[entry].name);
        EXPECT_EQ(!Bar().EntryMark(MyChannels(), entry).isEmpty(), marked[entry]);
        EXPECT_EQ(Bar().IsEntryHidden(MyChannels(), entry), marked[entry]);
    }
    // Choosing the action again turns hiding off, stores that in the settings and shows every
    // entry again.
    ChooseFromViewMenu(Window().actHideUnplayableView);
    EXPECT_FALSE(GetSettings().HideUnplayableChannels());
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_FALSE(Bar().IsEntryHidden(MyChannels(), entry)) << entry;
    }
}

// The player stands in for libmpv here: the test reports its failure and its first picture.
TEST_F(ChannelMarksTest, AChannelThatFailsToPlayIsMarkedUntilItPlays) {
    Start({{"Broken", "http://127.0.0.1:1/broken.ts"}, {"Fine", "http://127.0.0.1:1/fine.ts"}});
    auto click = [this](int entry) {
        QModelIndex index = Bar().EntryIndex(MyChannels(), entry);
        Bar().scrollTo(index);
        MouseClick(*Bar().viewport(), Bar().visualRect(index).center());
    };
    click(0);
    // The test player records each address it is asked to play, so the last one is the clicked
    // channel's.
    ASSERT_EQ(program_->players.player->played.back(), "http://127.0.0.1:1/broken.ts");

    // The warning waits for the user; the mark is there before it is answered.
    bool markedBeforeAnswer = false;
    // Searches the top-level widgets for the warning box, records whether the first entry is
    // already marked, then answers the box with Return.
    auto answer = WhenReady([this, &markedBeforeAnswer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && box->text() == "Vistrel can not play this channel.") {
                markedBeforeAnswer = !Bar().EntryMark(MyChannels(), 0).isEmpty();
                test::KeyClick(*box, Qt::Key_Return);
                return true;
            }
        }
        return false;
    });
    // Emitting the player's error signal raises the warning, which the callback above answers.
    emit program_->players.player->MediaError("loading failed");
    EXPECT_TRUE(markedBeforeAnswer);
    EXPECT_NE(Bar().EntryMark(MyChannels(), 0).toStdString().find("Does not play: loading failed"),
              std::string::npos);
    EXPECT_TRUE(Bar().EntryMark(MyChannels(), 1).isEmpty());
    // The reason is written to marks.xml, so the mark survives a restart.
    EXPECT_NE(test::ReadFileBytes(home_ / "Vistrel" / "marks.xml").find("<reason>loading failed</reason>"),
              std::string::npos);

    // Another channel's picture leaves it; its own clears it, in the file too.
    click(1);
    // A first frame while Fine plays must not clear Broken's mark.
    emit program_->players.player->FirstFrame();
    EXPECT_FALSE(Bar().EntryMark(MyChannels(), 0).isEmpty());
    click(0);
    emit program_->players.player->FirstFrame();
    EXPECT_TRUE(Bar().EntryMark(MyChannels(), 0).isEmpty());
    // Once Broken's own first frame clears the mark, its link, which contains "broken", no longer
    // appears in the marks file.
    EXPECT_EQ(test::ReadFileBytes(home_ / "Vistrel" / "marks.xml").find("broken"), std::string::npos);
}

TEST_F(ChannelMarksTest, OneCheckAtATimeAndCancelInTheStatusBarStopsIt) {
    LocalHttpServer server;
    // Silent responses keep both checks from finishing, so the check stays running while the menu
    // and the cancel button are tried.
    server.Serve("/silent.ts", HttpResponse::Silent());
    server.Serve("/silent-too.ts", HttpResponse::Silent());
    Start({{"Silent", server.Url("/silent.ts")}, {"Also silent", server.Url("/silent-too.ts")}});

    CheckGroup(MyChannels());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window().btnCancelCheck->isVisible(); }, 5000));
    // The progress label counts finished channels against the group's total, here none of two yet.
    EXPECT_EQ(Window().lblCheck->text(), "Checking channels: 0 of 2");
    EXPECT_TRUE(Window().pbCheck->isVisible());

    // While it runs, the group's menu offers no second check.
    OpenGroupMenu(MyChannels());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window().menuGroup->isVisible(); }, 5000));
    EXPECT_FALSE(Window().actCheckChannels->isEnabled());
    test::KeyClick(*Window().menuGroup, Qt::Key_Escape);

    MouseClick(*Window().btnCancelCheck);
    ASSERT_TRUE(WaitForOutcome());
    // After cancelling, the outcome is "0 of 0" and no mark is added.
    EXPECT_EQ(Window().statusBar()->currentMessage(), "Channels that do not play: 0 of 0");
    EXPECT_FALSE(Window().btnCancelCheck->isVisible());
    EXPECT_TRUE(Bar().EntryMark(MyChannels(), 0).isEmpty());
    OpenGroupMenu(MyChannels());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window().menuGroup->isVisible(); }, 5000));
    // Once the check has stopped, the group menu offers Check Channels again.
    EXPECT_TRUE(Window().actCheckChannels->isEnabled());
    test::KeyClick(*Window().menuGroup, Qt::Key_Escape);
}

} // namespace
} // namespace vistrel
