#include "app/ProgramFixture.h"
#include "core/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/WindowInput.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarDelegate.h"
#include "ui/LogoWindowPart.h"

#include <QApplication>
#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::ChooseFromMenu;
using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

constexpr int kBoundMs = 20000;

std::string RedPng() {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool IsRed(QColor color) { return color.red() > 220 && color.green() < 40 && color.blue() < 40; }

class ChannelLogosTest : public testing::Test {
protected:
    ChannelLogosTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    TLogoWindowPart& Logos() { return *Window().findChild<TLogoWindowPart*>("LogoWindowPart"); }

    TChannelBarGroup GroupNamed(const QString& caption) {
        Bar().Publish();
        for (int position = 0; position < Bar().GroupCount(); ++position) {
            if (Bar().GroupCaption(Bar().GroupAt(position)) == caption) {
                return Bar().GroupAt(position);
            }
        }
        return {};
    }

    // Opens the address through File > Open Playlist Address (Ctrl+Shift+O), typing it.
    void OpenAddress(const std::string& address) {
        bool answered = false;
        auto answering = WhenReady([&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || QApplication::focusWidget() == nullptr) {
                return false;
            }
            KeyClicks(*dialog, QString::fromStdString(address));
            KeyClick(*dialog, Qt::Key_Return);
            answered = true;
            return true;
        });
        KeyClick(Window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(answered);
    }

    // The colour in the middle of the entry's image square, as the bar shows it.
    QColor ImageColour(TChannelBarGroup group, int entry) {
        const QModelIndex index = Bar().EntryIndex(group, entry);
        const QRect row = Bar().visualRect(index);
        const QImage shown = Bar().viewport()->grab().toImage();
        // The image square starts a few pixels into the group's panel.
        for (int x = row.left(); x < row.left() + 40; ++x) {
            const QColor colour = shown.pixelColor(x, row.center().y());
            if (IsRed(colour)) {
                return colour;
            }
        }
        return shown.pixelColor(row.left() + 20, row.center().y());
    }

    void ChooseFromMenuBar(const char* menuName, QAction* action) {
        QMenuBar* bar = Window().menuBar();
        auto* menu = Window().findChild<QMenu*>(menuName);
        MouseClick(*bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(ChooseFromMenu(*menu, *action));
    }

    test::TempDir home_;
    test::TempDir cache_;
    test::ScopedEnv cacheHome_{"XDG_CACHE_HOME", cache_.Path().string()};
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(ChannelLogosTest, APlaylistLogoShowsInTheBarAndBesideThePlayerCaptionUntilTurnedOff) {
    test::LocalHttpServer server;
    test::HttpResponse logo;
    logo.Body = RedPng();
    server.Serve("/red.png", logo);
    test::HttpResponse list;
    list.Body = "#EXTM3U\n#EXTINF:-1 group-title=\"News\" tvg-logo=\"" + server.Url("/red.png") +
                "\",Red News\nhttp://127.0.0.1:1/red\n"
                "#EXTINF:-1 group-title=\"News\",Plain News\nhttp://127.0.0.1:1/plain\n";
    server.Serve("/tv.m3u", list);
    ASSERT_TRUE(Logos().actChannelLogosView->isChecked()) << "on by default";

    OpenAddress(server.Url("/tv.m3u"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GroupNamed("News (2)").serial != 0; }, kBoundMs));
    const TChannelBarGroup news = GroupNamed("News (2)");
    const QModelIndex header = Bar().GroupIndex(news);
    Bar().scrollTo(header);
    if (!Bar().isExpanded(header)) {
        MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
    }
    Bar().scrollTo(Bar().EntryIndex(news, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsRed(ImageColour(news, 0)); }, kBoundMs))
        << "the logo never showed in the bar; requests: " << server.Requests().size() << " held " << Logos().HeldCount() << " started " << Logos().RequestsStarted();
    EXPECT_FALSE(IsRed(ImageColour(news, 1))) << "an entry without a logo keeps its image";

    MouseClick(*Bar().viewport(), Bar().visualRect(Bar().EntryIndex(news, 0)).center());
    auto* captionLogo = Window().gbPlayer->findChild<QLabel*>("imgPlayingLogo");
    ASSERT_NE(captionLogo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionLogo->isVisible(); }, kBoundMs));
    EXPECT_TRUE(IsRed(captionLogo->pixmap().toImage().pixelColor(8, 8)));
    EXPECT_LE(captionLogo->width(), TChannelBarDelegate::kImageSize);

    ChooseFromMenuBar("dxBarSubItem2", Logos().actChannelLogosView);
    EXPECT_FALSE(GetSettings().ChannelLogosVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !IsRed(ImageColour(news, 0)); }, kBoundMs));
    EXPECT_FALSE(captionLogo->isVisible());
    EXPECT_EQ(server.Requests().size(), 2u) << "the playlist and its one logo";
}

} // namespace
} // namespace vistrel
