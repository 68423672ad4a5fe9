/*
 * Tests of the programme guide in the main window. Each test starts the program in a fresh
 * temporary home through TProgramFixture and writes a one-channel XMLTV guide named after a real
 * channel of a directory group. It adds that guide through the File menu, plays the channel, and
 * waits for the background read to fill the now/next box, the tooltip or the Guide panel. Several
 * tests reset and recreate the fixture over the same home, to check what the settings file and the
 * guide database carry into the next start. Every programme time and expected clock text is
 * derived from kNow.
 */
#include "app/GuideMenuInput.h"
#include "app/ProgramFixture.h"
#include "core/Channel.h"
#include "core/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/AddGuideDialog.h"
#include "ui/ChannelBar.h"
#include "ui/GuideNowNextBox.h"
#include "ui/GuideProgressLine.h"
#include "ui/GuideWindowPart.h"
#include "ui/GuidesDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::ChooseFromMenu;
using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

// Read once, when the test program loads, and shared by all tests. A slow test drifts away from
// the real present, which is why the progress check below has a tolerance.
const std::int64_t kNow = static_cast<std::int64_t>(std::time(nullptr));

// Formats epoch seconds as an XMLTV timestamp in UTC with an explicit +0000 offset. For example, 0
// gives "19700101000000 +0000": 20 characters, well inside the buffer. gmtime_r is POSIX.
std::string XmltvTime(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// QDateTime::fromSecsSinceEpoch gives local time, so the expected texts are in local time while
// the guide is written in UTC. A match therefore also proves the time-zone conversion.
QString Clock(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString("HH:mm");
}

// A guide of one channel, named as the program's channel is, with programmes around the present.
std::string GuideFor(const std::string& channelName) {
    // The id "one" only ties the programmes to the channel inside the file; the match to the
    // program's channel goes through display-name. Morning Show runs from 15 minutes before kNow
    // to 15 minutes after, so it is half over. Quiz follows it for 30 minutes, and only Morning
    // Show has a description.
    return "<?xml version=\"1.0\"?><tv><channel id=\"one\"><display-name>" + channelName +
           "</display-name></channel>"
           "<programme channel=\"one\" start=\"" +
           XmltvTime(kNow - 900) + "\" stop=\"" + XmltvTime(kNow + 900) +
           "\"><title>Morning Show</title><desc>Guests and music</desc></programme>"
           "<programme channel=\"one\" start=\"" +
           XmltvTime(kNow + 900) + "\" stop=\"" + XmltvTime(kNow + 2700) +
           "\"><title>Quiz</title></programme></tv>";
}

class GuideWindowTest : public testing::Test {
protected:
    // home_ is declared before program_, so it is built first and its path is ready here; program_
    // is also destroyed before the directory is removed.
    GuideWindowTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    TGuideWindowPart& Guide() { return *program_->window->Guide; }
    // The trailing slash lets file names such as guide.sqlite be appended directly.
    std::string DataFolder() const { return home_.Path().string() + "/Vistrel/"; }

    void ChooseFromMenuBar(const char* menuName, QAction* action) {
        test::ChooseFromMenuBar(Window(), menuName, action);
    }

    void AddGuide(const std::string& path) { test::AddGuideThroughMenu(Window(), path); }

    // A closed group's entries have no visual rect, so the header is clicked first. The entry is
    // then scrolled into view, and the centre of its row is returned in viewport coordinates for
    // clicks and hovers.
    QPoint EntryPoint(TChannelBarGroup group, int entry) {
        QModelIndex header = Bar().GroupIndex(group);
        if (!Bar().isExpanded(header)) {
            Bar().scrollTo(header);
            MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        }
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        return Bar().visualRect(index).center();
    }

    // A directory group with two channels at least.
    TChannelBarGroup CountryGroup() {
        // Brings the bar's model up to date before its groups are counted.
        Bar().Publish();
        // The search starts at position 2, so the first two groups are never chosen.
        for (int position = 2; position < Bar().GroupCount(); ++position) {
            if (Bar().EntryCount(Bar().GroupAt(position)) >= 2) {
                return Bar().GroupAt(position);
            }
        }
        // The test is marked failed but goes on with group 2, where later lookups may fail in
        // their own way.
        ADD_FAILURE() << "no group with two channels";
        return Bar().GroupAt(2);
    }

    std::string WriteGuide(const std::string& channelName) {
        const std::string path = (home_ / "tv.xml").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed on. Binary mode writes the bytes exactly as built, and each
        // call overwrites the previous guide.
        std::ofstream(path, std::ios::binary) << GuideFor(channelName);
        return path;
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(GuideWindowTest, AGuideFromTheFileMenuShowsNowAndNextInThePlayerBoxAndTheTooltip) {
    const TChannelBarGroup country = CountryGroup();
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    const std::string other(Bar().EntryChannel(country, 1)->Name());
    // The second entry must not share the guide's display-name, or it too would get programmes and
    // its hint would differ.
    ASSERT_NE(name, other);
    AddGuide(WriteGuide(name));

    // The channel plays; its programmes show once the guide has been read in the background.
    MouseClick(*Bar().viewport(), EntryPoint(country, 0));
    TGuideNowNextBox& box = *Guide().guideNowNext;
    // Reading the guide runs in the background, hence the long wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isVisible(); }, 20000));
    // QChar(0x2013) is the en dash the window puts between start and end times.
    EXPECT_EQ(box.lblNow->text(), Clock(kNow - 900) + QChar(0x2013) + Clock(kNow + 900) + " Morning Show");
    EXPECT_TRUE(box.barNowProgress->isVisible());
    // Half of the programme has run (give or take the time the test took).
    EXPECT_NEAR(box.barNowProgress->value(), 500, 100);
    EXPECT_EQ(box.lblNext->text(),
              "Next: " + Clock(kNow + 900) + QChar(0x2013) + Clock(kNow + 2700) + " Quiz");
    // Reading a local file has finished by the time the box shows, so nothing is left in the
    // status bar.
    EXPECT_FALSE(Window().statusBar()->isVisible());

    // The entry's tooltip tells the same; another channel's tells nothing of the guide.
    struct Case {
        int entry;
        QString hint;
    };
    // The group caption is the second line of every entry's hint.
    const QString groupCaption = Bar().GroupCaption(country);
    // Hints show in the active window only; without a window manager the window does not take
    // the activation back from the closed dialog by itself.
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    const Case cases[] = {
        {0, QString::fromStdString(name) + "\n" + groupCaption + "\nNow: " + Clock(kNow - 900) +
                QChar(0x2013) + Clock(kNow + 900) + " Morning Show\nNext: " + Clock(kNow + 900) +
                QChar(0x2013) + Clock(kNow + 2700) + " Quiz"},
        {1, QString::fromStdString(other) + "\n" + groupCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QPoint point = EntryPoint(country, c.entry);
        // Moving 5 pixels aside first makes the second move a real change, so a hover event is
        // sent even if the pointer already rests on the row.
        test::MouseMove(*Bar().viewport(), point - QPoint(5, 0));
        test::MouseMove(*Bar().viewport(), point);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.hint; }, 5000))
            << QToolTip::text().toStdString();
        // Hiding the hint and moving away from the bar means the next case's wait cannot be
        // satisfied by this case's tooltip.
        QToolTip::hideText();
        test::MouseMove(*Window().edtMediaSource, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    }

    // A channel the guide does not know shows nothing in the player box.
    MouseClick(*Bar().viewport(), EntryPoint(country, 1));
    // Checked straight after the click, with no wait: switching to a channel without programmes
    // hides the box at once.
    EXPECT_FALSE(box.isVisible());
}

TEST_F(GuideWindowTest, TheGuidePanelListsTheDayAndIsRemembered) {
    const TChannelBarGroup country = CountryGroup();
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    AddGuide(WriteGuide(name));
    // Adding a guide does not open the panel by itself.
    EXPECT_FALSE(Guide().dockGuide->isVisible());
    // dxBarSubItem2 is the menu holding the panel's view action; choosing the action toggles the
    // panel.
    ChooseFromMenuBar("dxBarSubItem2", Guide().actGuidePanelView);
    EXPECT_TRUE(Guide().dockGuide->isVisible());
    MouseClick(*Bar().viewport(), EntryPoint(country, 0));
    QTextBrowser& text = *Guide().txtGuide;
    // Quiz is the last programme, so once it appears the whole list has been filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.toPlainText().contains("Quiz"); }, 20000));
    const QString shown = text.toPlainText();
    EXPECT_TRUE(shown.contains("Morning Show")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Guests and music")) << shown.toStdString();
    // Programmes are listed in start order.
    EXPECT_LT(shown.indexOf("Morning Show"), shown.indexOf("Quiz"));

    // Destroying the fixture closes the window, which saves the settings; the new fixture reads
    // them from the same home.
    program_.reset();
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    EXPECT_TRUE(Guide().actGuidePanelView->isChecked());
    EXPECT_TRUE(Guide().dockGuide->isVisible());
    // Turning the panel off is written to the settings at once, as the global GetSettings shows
    // without a restart.
    ChooseFromMenuBar("dxBarSubItem2", Guide().actGuidePanelView);
    EXPECT_FALSE(Guide().dockGuide->isVisible());
    EXPECT_FALSE(GetSettings().GuidePanelVisible());
}

// The panel opens at the programme on now, with the day's earlier programmes above it.
TEST_F(GuideWindowTest, TheGuidePanelOpensAtTheProgrammeOnNow) {
    const TChannelBarGroup country = CountryGroup();
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    // Up to twenty programmes of five minutes since midnight before the one on now.
    const std::int64_t midnight = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    // The earlier programmes start no sooner than midnight. At noon, for example, first is 10:15
    // and earlier is 20; at 00:30, first is midnight and earlier is 3.
    const std::int64_t first = std::max(midnight, kNow - 900 - 20 * 300);
    const int earlier = static_cast<int>((kNow - 900 - first) / 300);
    std::string guide = "<?xml version=\"1.0\"?><tv><channel id=\"one\"><display-name>" + name +
                        "</display-name></channel>";
    for (int index = 0; index < earlier; ++index) {
        // Back to back, five minutes each, with the last one ending exactly where Morning Show
        // starts.
        const std::int64_t start = kNow - 900 - (earlier - index) * 300;
        guide += "<programme channel=\"one\" start=\"" + XmltvTime(start) + "\" stop=\"" + XmltvTime(start + 300) +
                 "\"><title>Early " + std::to_string(index) + "</title><desc>Before</desc></programme>";
    }
    guide += "<programme channel=\"one\" start=\"" + XmltvTime(kNow - 900) + "\" stop=\"" + XmltvTime(kNow + 900) +
             "\"><title>Morning Show</title></programme></tv>";
    const std::string path = (home_ / "tv.xml").string();
    std::ofstream(path, std::ios::binary) << guide;
    AddGuide(path);
    ChooseFromMenuBar("dxBarSubItem2", Guide().actGuidePanelView);
    MouseClick(*Bar().viewport(), EntryPoint(country, 0));
    QTextBrowser& text = *Guide().txtGuide;
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.toPlainText().contains("Morning Show"); }, 20000));
    // Lets the browser settle its scroll position on the current programme after the text arrived.
    QApplication::processEvents();

    // True when the first match of the words has its cursor centre inside the visible part of the
    // browser.
    auto shown = [&text](const QString& words) {
        const QTextCursor found = text.document()->find(words);
        return !found.isNull() && text.viewport()->rect().contains(text.cursorRect(found).center());
    };
    EXPECT_TRUE(shown("Morning Show"));
    // With fewer than ten earlier programmes, Early 0 may still be in view at the panel's height,
    // so the check only runs from ten on.
    if (earlier >= 10) {
        // Early in the day the first programmes still fit above it.
        EXPECT_FALSE(shown("Early 0"));
    }
}

// The window at its first size with the Guide panel shown and a channel of the guide selected, at
// the desktop's font and at 11 points: the panel shows a few lines, and leaves the channel bar rows
// to choose from and the picture a useful size. Pictures go into the build tree's screenshots folder.
TEST_F(GuideWindowTest, AtTheFirstSizeThePanelLeavesTheBarAndThePictureTheirRoom) {
    const QFont desktopFont = QApplication::font();
    // Restores the desktop font when the test ends, including on an early ASSERT return, so later
    // tests are not run at 11 points.
    struct FontBack {
        QFont font;
        ~FontBack() { QApplication::setFont(font); }
    } fontBack{desktopFont};
    struct Case {
        const char* name;
        int pointSize; // 0: the desktop's own font
    };
    for (const Case& c : {Case{"desktop", 0}, Case{"11pt", 11}}) {
        SCOPED_TRACE(c.name);
        // A first start each time, at the font's first window size.
        program_.reset();
        std::filesystem::remove_all(home_ / "Vistrel");
        QFont font = desktopFont;
        if (c.pointSize > 0) {
            font.setPointSize(c.pointSize);
        }
        // Set before the fixture is built, so the first window size is computed from this font.
        QApplication::setFont(font);
        program_ = std::make_unique<TProgramFixture>(home_.Path().string());
        const QSize firstSize = Window().size();

        const TChannelBarGroup country = CountryGroup();
        const std::string name(Bar().EntryChannel(country, 0)->Name());
        AddGuide(WriteGuide(name));
        ChooseFromMenuBar("dxBarSubItem2", Guide().actGuidePanelView);
        MouseClick(*Bar().viewport(), EntryPoint(country, 0));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Guide().guideNowNext->isVisible() && Guide().txtGuide->toPlainText().contains("Quiz");
            },
            20000));
        QApplication::processEvents();
        // Showing the panel and the guide must not grow the window beyond its first size.
        ASSERT_EQ(Window().size(), firstSize);
        const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots" / "guide";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(Window().grab().save(QString::fromStdString(
            (folder / ("main-window-guide-" + std::string(c.name) + ".png")).string())));

        // The panel shows its day in lines of text, under the window's middle.
        const QDockWidget& dock = *Guide().dockGuide;
        EXPECT_EQ(Window().dockWidgetArea(Guide().dockGuide), Qt::BottomDockWidgetArea);
        const int lineHeight = Guide().txtGuide->fontMetrics().lineSpacing();
        EXPECT_GE(Guide().txtGuide->viewport()->height(), 3 * lineHeight);
        // The panel takes at most a fifth of the window's height.
        EXPECT_LE(dock.height(), Window().height() / 5);

        // Rows of channels to choose from, and a picture well above a thumbnail's size.
        const int rowHeight = Bar().visualRect(Bar().EntryIndex(country, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // At least five entry rows fit in the bar's viewport.
        EXPECT_GE(Bar().viewport()->height() / rowHeight, 5)
            << "viewport " << Bar().viewport()->height() << ", row " << rowHeight;
        const QWidget& picture = *program_->players.player;
        EXPECT_GE(picture.height(), 180) << picture.width() << "x" << picture.height();
        EXPECT_GE(picture.width(), 400) << picture.width() << "x" << picture.height();
    }
}

// A height the user drags the panel to stays for the next start; the program's own does not.
TEST_F(GuideWindowTest, ThePanelKeepsTheHeightTheUserDraggedItTo) {
    ChooseFromMenuBar("dxBarSubItem2", Guide().actGuidePanelView);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guide().dockGuide->isVisible(); }, 5000));
    QApplication::processEvents();
    // The height the program chose itself, before any drag.
    const int firstHeight = Guide().dockGuide->height();
    program_.reset();
    const auto settingsText = [&] { return test::ReadFileBytes(home_ / "Vistrel" / "TSettings.xml"); };
    // A height that was never dragged is not written to the settings.
    EXPECT_EQ(settingsText().find("GuidePanelSize"), std::string::npos) << settingsText();

    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    QDockWidget& dock = *Guide().dockGuide;
    // Without a saved size, the next start picks the same height again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.isVisible() && dock.height() == firstHeight; }, 5000))
        << dock.height() << " instead of " << firstHeight;
    // The separator between the window's middle and the panel, dragged up.
    QWindow* window = Window().windowHandle();
    // Horizontally in the middle of the panel, vertically halfway between the central widget's
    // bottom and the panel's top, which lands on the separator.
    const QPoint start((dock.geometry().left() + dock.geometry().right()) / 2,
                       (Window().centralWidget()->geometry().bottom() + dock.geometry().top()) / 2);
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // Four moves of 15 pixels add up to the 60-pixel drag the separator follows step by step.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window, start - QPoint(0, 15 * step));
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 60));
    // Dragging up by 60 pixels makes the panel exactly 60 pixels taller.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.height() == firstHeight + 60; }, 5000))
        << dock.height() << " after dragging from " << firstHeight;

    program_.reset();
    // After the drag, the height is saved as the element's text.
    EXPECT_NE(
        settingsText().find("<GuidePanelSize>" + std::to_string(firstHeight + 60) + "</GuidePanelSize>"),
        std::string::npos)
        << settingsText();
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Guide().dockGuide->isVisible() && Guide().dockGuide->height() == firstHeight + 60; },
        5000))
        << Guide().dockGuide->height();
}

TEST_F(GuideWindowTest, TheGuidesDialogListsAndRemovesGuides) {
    const TChannelBarGroup country = CountryGroup();
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    const std::string path = WriteGuide(name);
    AddGuide(path);
    MouseClick(*Bar().viewport(), EntryPoint(country, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guide().guideNowNext->isVisible(); }, 20000));

    QStringList row;
    bool removed = false;
    // On the first call with the dialog visible, this records the four columns of the first row
    // and clicks Remove. Later calls wait for the list to be empty before clicking Close and
    // setting removed.
    auto answering = WhenReady([&] {
        auto* dialog = qobject_cast<TGuidesDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return false;
        }
        if (row.isEmpty()) {
            QTreeWidgetItem* item = dialog->lstGuides->topLevelItem(0);
            if (item == nullptr) {
                return false;
            }
            for (int column = 0; column < 4; ++column) {
                row << item->text(column);
            }
            MouseClick(*dialog->btnRemove);
            return false;
        }
        if (dialog->lstGuides->topLevelItemCount() != 0) {
            return false;
        }
        removed = true;
        MouseClick(*dialog->btnClose);
        return true;
    });
    // dxBarSubItem1 is the menu holding the Guides dialog's action; the dialog opens modally.
    ChooseFromMenuBar("dxBarSubItem1", Guide().actGuides);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed; }, 20000));
    ASSERT_EQ(row.size(), 4);
    // The first column shows the guide's source exactly as it was added.
    EXPECT_EQ(row[0].toStdString(), path);
    EXPECT_FALSE(row[1].isEmpty());
    EXPECT_EQ(row[2], "1");
    EXPECT_EQ(row[3], "");
    // Its programmes went with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Guide().guideNowNext->isVisible(); }, 20000));
}

// The status bar serves the channel check and the playlists too: a guide's update shows its own
// progress there and nothing of theirs, and the bar goes when the update is cancelled.
TEST_F(GuideWindowTest, WhileAGuideUpdatesTheStatusBarShowsOnlyItsProgress) {
    test::LocalHttpServer server;
    // The silent response leaves the download unfinished, so the update is still running while the
    // status bar is checked.
    server.Serve("/slow.xml", test::HttpResponse::Silent());
    AddGuide(server.Url("/slow.xml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guide().btnGuideCancel->isVisible(); }, 20000));
    EXPECT_TRUE(Window().statusBar()->isVisible());
    EXPECT_TRUE(Guide().lblGuideProgress->isVisible());
    EXPECT_TRUE(Guide().barGuideProgress->isVisible());
    // These belong to the channel check and the playlists; none of them may show during a guide
    // update.
    for (QWidget* other : std::initializer_list<QWidget*>{Window().lblCheck, Window().pbCheck, Window().btnCancelCheck,
                                                         Window().barPlaylistProgress, Window().btnCancelPlaylist}) {
        EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
    }

    MouseClick(*Guide().btnGuideCancel);
    // Cancelling ends the update, and the status bar goes with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window().statusBar()->isVisible(); }, 20000));
}

TEST_F(GuideWindowTest, ADamagedGuideDatabaseAtStartIsMadeAgainWhileTheWindowWorks) {
    const TChannelBarGroup country = CountryGroup();
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    AddGuide(WriteGuide(name));
    MouseClick(*Bar().viewport(), EntryPoint(country, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guide().guideNowNext->isVisible(); }, 20000));
    // Destroying the fixture closes the window and its guide database before the file is damaged.
    program_.reset();

    // SQLite's WAL and shared-memory files are removed, so nothing beside the main file can be
    // used to restore it.
    for (const char* leftover : {"guide.sqlite-wal", "guide.sqlite-shm"}) {
        std::filesystem::remove(DataFolder() + leftover);
    }
    // The whole database file is replaced by 4096 bytes of a single repeated filler byte.
    std::ofstream(DataFolder() + "guide.sqlite", std::ios::binary | std::ios::trunc)
        << std::string(4096, '\x5a');
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    // The window comes up although the guide database cannot be read.
    ASSERT_TRUE(Window().isVisible());
    const TChannelBarGroup again = CountryGroup();
    MouseClick(*Bar().viewport(), EntryPoint(again, 0));
    // Playing works at once, while the guide is still being made again.
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + name);
    // The programmes return, so the guide was read into a new database.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guide().guideNowNext->isVisible(); }, 20000));
    EXPECT_TRUE(Guide().guideNowNext->lblNow->text().endsWith("Morning Show"));
}

} // namespace
} // namespace vistrel
