// The channel panel of the main window with a directory of long and similar captions: how wide it
// is as the window grows, what the user's drags do and keep, the hints, and finding a group from
// the keyboard. Pictures at the first size and at 1,000 pixels go into the build tree.

#include "app/ProgramFixture.h"
#include "core/Channel.h"
#include "core/Settings.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "ui/CaptionElision.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarDelegate.h"

#include <QLineEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolTip>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vistrel {
namespace {

using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;

class ChannelPanelTest : public testing::Test {
protected:
    ChannelPanelTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) { Fill(); }

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    int PanelWidth() { return Window().Panel1->width(); }

    // The directory groups replaced by one per country and provider, as a real public directory
    // has them, each with one entry.
    void Fill() {
        Bar().RemoveGroupsFrom(2);
        const char* const countries[] = {"Australia", "Bosnia and Herzegovina", "Netherlands",
                                         "Saint Vincent and the Grenadines", "United States"};
        const char* const providers[] = {"pluto", "rakuten", "samsung"};
        int count = 7;
        for (const char* country : countries) {
            for (const char* provider : providers) {
                const QString caption = QStringLiteral("%1 (%2) (%3)").arg(country, provider).arg(count);
                const TChannelBarGroup group = Bar().AddGroup(caption);
                Bar().AddEntry(group, "A channel with a name far too long for the panel (HD, backup stream)",
                               ChannelBarImage::Monitor, &channel_);
                captions_.push_back(caption);
                count = count * 3 + 1;
            }
        }
        Bar().Publish();
        QApplication::processEvents();
    }

    // The group caption area of the bar as it is now, in the bold font the captions are drawn in.
    int CaptionRoom() {
        const QModelIndex header = Bar().GroupIndex(Bar().GroupAt(2));
        const QRect row(0, 0, Bar().viewport()->width(), Bar().visualRect(header).height());
        return TChannelBarDelegate::HeaderTextRect(row, false).width();
    }
    QFontMetrics HeaderMetrics() {
        QFont font = Bar().font();
        font.setBold(true);
        return QFontMetrics(font);
    }
    int WidestCaption() {
        int widest = 0;
        for (const QString& caption : captions_) {
            widest = std::max(widest, HeaderMetrics().horizontalAdvance(caption));
        }
        return widest;
    }

    void ResizeWindow(int width) {
        Window().resize(width, Window().height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window().width() == width; }, 5000));
        QApplication::processEvents();
    }

    // Drags the splitter's handle sideways with the mouse, through the window. The points are the
    // window's: the handle moves under the mouse.
    void DragSplitter(int distance) {
        QSplitterHandle& handle = *Window().cxSplitter1->handle(1);
        QWindow* window = test::WindowOf(handle);
        const QPoint start = test::InWindow(handle, handle.rect().center());
        QTest::mouseMove(window, start);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(window, start + QPoint(distance * step / 4, 0));
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(distance, 0));
        QApplication::processEvents();
    }

    void GiveTheBarFocus() {
        const QModelIndex header = Bar().GroupIndex(Bar().GroupAt(2));
        Bar().scrollTo(header);
        MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().hasFocus(); }, 5000));
    }

    void SaveScreenshot(const char* name) {
        const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots";
        std::filesystem::create_directories(folder);
        QApplication::processEvents();
        EXPECT_TRUE(Window().grab().save(QString::fromStdString((folder / name).string())));
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
    std::vector<QString> captions_;
    // Every entry of the window's bar carries a channel, which the window looks at (its marks).
    TChannel channel_{"A channel", "http://127.0.0.1:1/"};
};

TEST_F(ChannelPanelTest, GrowsWithTheWindowUpToItsWidestCaptionAndAtMostFortyPercent) {
    const int firstWindow = Window().width();
    const int firstPanel = PanelWidth();
    EXPECT_GE(firstPanel, 185);
    // At the first size the long captions are shortened, each keeping its count.
    int shortened = 0;
    for (const QString& caption : captions_) {
        const QString shown = ElideGroupCaption(caption, HeaderMetrics(), CaptionRoom());
        EXPECT_TRUE(shown.endsWith(caption.mid(caption.lastIndexOf(QLatin1Char('(')))))
            << shown.toStdString();
        shortened += shown != caption ? 1 : 0;
    }
    EXPECT_GT(shortened, 0);
    SaveScreenshot("channel-panel-first-size.png");

    // At 1,000 pixels the panel takes 40% of the window, not yet enough for the widest caption.
    ResizeWindow(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PanelWidth() > firstPanel; }, 5000)) << PanelWidth();
    const int splitter = Window().cxSplitter1->width();
    EXPECT_LE(PanelWidth(), splitter * 4 / 10);
    EXPECT_GE(PanelWidth(), splitter * 4 / 10 - 1);
    SaveScreenshot("channel-panel-1000.png");

    // Wider still, it stops where every caption shows whole.
    ResizeWindow(1800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WidestCaption() <= CaptionRoom(); }, 5000)) << CaptionRoom();
    EXPECT_LT(PanelWidth(), Window().cxSplitter1->width() * 4 / 10);
    // No wider than the captions need, beside a group image and a scroll bar.
    EXPECT_GT(WidestCaption(), CaptionRoom() - 40) << "wider than the captions need";

    // Back at the first size, the first width.
    ResizeWindow(firstWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PanelWidth() == firstPanel; }, 5000)) << PanelWidth();
}

TEST_F(ChannelPanelTest, TheUserDragsThePanelDownToItsDesignedWidthAndTheWidthIsKept) {
    ResizeWindow(1000);
    DragSplitter(-600);
    const int narrowest = PanelWidth();
    EXPECT_EQ(narrowest, std::max(185, Window().Panel1->minimumSizeHint().width()));
    // Narrowed, the captions keep their counts and stay apart.
    QSet<QString> shown;
    for (const QString& caption : captions_) {
        const QString text = ElideGroupCaption(caption, HeaderMetrics(), CaptionRoom());
        EXPECT_TRUE(text.endsWith(caption.mid(caption.lastIndexOf(QLatin1Char('('))))) << text.toStdString();
        EXPECT_LE(HeaderMetrics().horizontalAdvance(text), CaptionRoom());
        shown.insert(text);
    }
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(captions_.size()));

    DragSplitter(120);
    const int dragged = PanelWidth();
    EXPECT_NEAR(dragged, narrowest + 120, 2);
    EXPECT_EQ(GetSettings().ChannelPanelWidth(), dragged);
    // The panel no longer follows the window.
    ResizeWindow(1400);
    EXPECT_EQ(PanelWidth(), dragged);

    // Kept in the settings file for the next start, where the panel comes back at that width.
    program_.reset();
    EXPECT_NE(test::ReadFileBytes(home_.Path() / "Vistrel" / "TSettings.xml")
                  .find("  <ChannelPanelWidth>" + std::to_string(dragged) + "</ChannelPanelWidth>\r\n"),
              std::string::npos);
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    EXPECT_TRUE(QTest::qWaitFor([&] { return PanelWidth() == dragged; }, 5000)) << PanelWidth();
}

TEST_F(ChannelPanelTest, TheHintShowsTheWholeCaptionOfAGroupAndOfAnEntry) {
    const TChannelBarGroup group = Bar().GroupAt(2 + 3); // Bosnia and Herzegovina (pluto)
    Bar().SetGroupExpanded(group, true);
    Bar().Publish();
    QApplication::processEvents();
    struct Case {
        QModelIndex index;
        QString hint;
    };
    const Case cases[] = {
        {Bar().GroupIndex(group), captions_[3]},
        {Bar().EntryIndex(group, 0),
         QStringLiteral("A channel with a name far too long for the panel (HD, backup stream)\n") +
             captions_[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        Bar().scrollTo(c.index);
        const QPoint point = Bar().visualRect(c.index).center();
        test::MouseMove(*Bar().viewport(), point - QPoint(5, 0));
        test::MouseMove(*Bar().viewport(), point);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.hint; }, 5000))
            << QToolTip::text().toStdString();
        QToolTip::hideText();
        test::MouseMove(*Window().edtMediaSource, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    }
}

TEST_F(ChannelPanelTest, TypedLettersHomeEndLeftAndRightFindGroupsThroughTheWindow) {
    GiveTheBarFocus();
    const auto current = [&] { return Bar().currentIndex().data().toString().toStdString(); };
    const auto caption = [&](int index) { return captions_.at(static_cast<size_t>(index)).toStdString(); };
    const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 50); };
    pause();
    KeyClicks(Window(), "neth");
    EXPECT_EQ(current(), caption(6));
    pause();
    KeyClicks(Window(), "neth");
    EXPECT_EQ(current(), caption(7));
    pause();
    KeyClicks(Window(), "united states (s");
    EXPECT_EQ(current(), caption(14));

    KeyClick(Window(), Qt::Key_Home);
    EXPECT_EQ(current(), "My Channels");
    KeyClick(Window(), Qt::Key_End);
    EXPECT_EQ(current(), caption(14));
    const TChannelBarGroup last = Bar().GroupAt(Bar().GroupCount() - 1);
    KeyClick(Window(), Qt::Key_Right);
    EXPECT_TRUE(Bar().IsGroupExpanded(last));
    KeyClick(Window(), Qt::Key_Down);
    EXPECT_TRUE(Bar().currentIndex() == Bar().EntryIndex(last, 0));
    KeyClick(Window(), Qt::Key_Left);
    EXPECT_FALSE(Bar().IsGroupExpanded(last));
    EXPECT_EQ(current(), caption(14));
}

} // namespace
} // namespace vistrel
