/*
 * Tests, through the program's main window, that channel logos appear in the channel bar and
 * beside the player's caption. Logos come from a playlist's tvg-logo attribute or from a guide's
 * channel icons. Each test serves solid-colour PNGs and a playlist from a local HTTP server and
 * opens the playlist address from the keyboard. It then waits for the group to be published and
 * reads pixel colours from grabbed widget images to tell which logo is drawn. Request counts taken
 * from the server check how often each logo address was fetched.
 */
#include "app/GuideMenuInput.h"
#include "app/ProgramFixture.h"
#include "core/Channel.h"
#include "core/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/WindowInput.h"
#include "ui/AddGuideDialog.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarDelegate.h"
#include "ui/GuideWindowPart.h"
#include "ui/LogoWindowPart.h"

#include <QApplication>
#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <fstream>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::ChooseFromMenu;
using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::TProgramFixture;
using test::WhenReady;

// Upper bound in milliseconds for each wait, since playlist loading, logo fetching and repainting
// happen asynchronously.
constexpr int kBoundMs = 20000;

// Encodes a 48 by 48 image filled with one colour as PNG bytes, ready to serve as an HTTP body.
std::string Png(QColor colour) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string RedPng() {
    return Png(QColor(255, 0, 0));
}

// The thresholds leave room for shading from scaling or blending: (255, 0, 0) counts as red, while
// (200, 0, 0) or (255, 60, 0) do not.
bool IsRed(QColor color) { return color.red() > 220 && color.green() < 40 && color.blue() < 40; }
bool IsBlue(QColor color) {
    return color.blue() > 220 && color.red() < 40 && color.green() < 40;
}

class ChannelLogosTest : public testing::Test {
protected:
    ChannelLogosTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    TChannelBar& Bar() { return *program_->window->ChannelsBar; }
    TLogoWindowPart& Logos() { return *Window().findChild<TLogoWindowPart*>("LogoWindowPart"); }

    // Publishes the bar first so the search sees the latest loaded groups; when no caption matches
    // it returns a default group, whose serial of 0 the tests treat as not there yet.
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
        // The callback acts only once the modal input dialog is visible and a widget has focus; it
        // is armed before the shortcut is pressed, and answered lets the assertion fail if the
        // dialog never came.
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
    QColor ImageColour(TChannelBarGroup group, int entry, bool (*logoColour)(QColor) = IsRed) {
        const QModelIndex index = Bar().EntryIndex(group, entry);
        const QRect row = Bar().visualRect(index);
        // The whole viewport is grabbed on each call, so repeated calls inside a wait see each new
        // paint.
        const QImage shown = Bar().viewport()->grab().toImage();
        // The image square starts a few pixels into the group's panel.
        for (int x = row.left(); x < row.left() + 40; ++x) {
            const QColor colour = shown.pixelColor(x, row.center().y());
            if (logoColour(colour)) {
                return colour;
            }
        }
        return shown.pixelColor(row.left() + 20, row.center().y());
    }

    // Opens the group if it is closed and brings the entry into view.
    void ShowEntry(TChannelBarGroup group, int entry) {
        const QModelIndex header = Bar().GroupIndex(group);
        // A click on the header toggles the group, so it is clicked only when closed; scrolling
        // first puts the header's rect on screen.
        if (!Bar().isExpanded(header)) {
            Bar().scrollTo(header);
            MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
        }
        Bar().scrollTo(Bar().EntryIndex(group, entry));
    }

    void AddGuide(const std::string& path) { test::AddGuideThroughMenu(Window(), path); }

    void ChooseFromMenuBar(const char* menuName, QAction* action) {
        test::ChooseFromMenuBar(Window(), menuName, action);
    }

    // The cache directory and its environment variable are declared before program_, so the
    // program starts with XDG_CACHE_HOME pointing at a fresh empty directory; members are
    // destroyed in reverse, so the program goes first.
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
    // Two entries in one group: the first names the served red PNG as its logo, the second has
    // none, and both stream addresses are on port 1, where nothing answers.
    list.Body = "#EXTM3U\n#EXTINF:-1 group-title=\"News\" tvg-logo=\"" + server.Url("/red.png") +
                "\",Red News\nhttp://127.0.0.1:1/red\n"
                "#EXTINF:-1 group-title=\"News\",Plain News\nhttp://127.0.0.1:1/plain\n";
    server.Serve("/tv.m3u", list);
    ASSERT_TRUE(Logos().actChannelLogosView->isChecked()) << "on by default";

    OpenAddress(server.Url("/tv.m3u"));
    // The caption counts the group's entries, so "News (2)" exists only once both playlist entries
    // are loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return GroupNamed("News (2)").serial != 0; }, kBoundMs));
    const TChannelBarGroup news = GroupNamed("News (2)");
    const QModelIndex header = Bar().GroupIndex(news);
    Bar().scrollTo(header);
    if (!Bar().isExpanded(header)) {
        MouseClick(*Bar().viewport(), Bar().visualRect(header).center());
    }
    // Scrolling to the second entry brings both entries into view for the pixel checks.
    Bar().scrollTo(Bar().EntryIndex(news, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsRed(ImageColour(news, 0)); }, kBoundMs))
        << "the logo never showed in the bar; requests: " << server.Requests().size() << " held " << Logos().HeldCount() << " started " << Logos().RequestsStarted();
    EXPECT_FALSE(IsRed(ImageColour(news, 1))) << "an entry without a logo keeps its image";

    // Clicking the first entry plays it, which puts its logo in the player box's caption label.
    MouseClick(*Bar().viewport(), Bar().visualRect(Bar().EntryIndex(news, 0)).center());
    auto* captionLogo = Window().gbPlayer->findChild<QLabel*>("imgPlayingLogo");
    ASSERT_NE(captionLogo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionLogo->isVisible(); }, kBoundMs));
    EXPECT_TRUE(IsRed(captionLogo->pixmap().toImage().pixelColor(8, 8)));
    EXPECT_LE(captionLogo->width(), TChannelBarDelegate::kImageSize);
    // The logo sits on the caption's plate, which ends a few pixels after it: dark just after the
    // logo, the box's light background further on.
    const QImage box = Window().gbPlayer->grab().toImage();
    const QRect logoPlace = captionLogo->geometry();
    const int y = logoPlace.center().y();
    // Sampled 3 and 16 pixels past the logo's right edge on its centre line, with a lightness of
    // 200 separating the dark plate from the light box.
    EXPECT_LT(box.pixelColor(logoPlace.right() + 3, y).lightness(), 200) << "the plate ends before the logo does";
    EXPECT_GT(box.pixelColor(logoPlace.right() + 16, y).lightness(), 200) << "the plate runs on past the logo";

    // Turning the view action off through the menu bar's menu must both store the setting and
    // remove the logo from the bar and the caption.
    ChooseFromMenuBar("dxBarSubItem2", Logos().actChannelLogosView);
    EXPECT_FALSE(GetSettings().ChannelLogosVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !IsRed(ImageColour(news, 0)); }, kBoundMs));
    EXPECT_FALSE(captionLogo->isVisible());
    // Exactly two requests shows that showing and hiding the logo never fetches it again.
    EXPECT_EQ(server.Requests().size(), 2u) << "the playlist and its one logo";
}

TEST_F(ChannelLogosTest, ChannelsWithoutAPlaylistLogoShowTheirGuidesIcon) {
    test::LocalHttpServer server;
    test::HttpResponse red;
    red.Body = RedPng();
    server.Serve("/red.png", red);
    test::HttpResponse blue;
    blue.Body = Png(QColor(0, 0, 255));
    server.Serve("/blue.png", blue);
    test::HttpResponse list;
    list.Body = "#EXTM3U\n#EXTINF:-1 group-title=\"News\" tvg-logo=\"" + server.Url("/red.png") +
                "\",Red News\nhttp://127.0.0.1:1/red\n"
                "#EXTINF:-1 group-title=\"News\",Plain News\nhttp://127.0.0.1:1/plain\n";
    server.Serve("/tv.m3u", list);
    OpenAddress(server.Url("/tv.m3u"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GroupNamed("News (2)").serial != 0; }, kBoundMs));

    // A directory channel, playing before any guide is there: it has no logo yet.
    Bar().Publish();
    TChannelBarGroup country;
    // Positions 0 and 1 are skipped; the first later group with at least one entry that is not the
    // playlist's News group is taken.
    for (int position = 2; position < Bar().GroupCount() && country.serial == 0; ++position) {
        const TChannelBarGroup group = Bar().GroupAt(position);
        if (Bar().EntryCount(group) >= 1 && Bar().GroupCaption(group) != "News (2)") {
            country = group;
        }
    }
    ASSERT_NE(country.serial, 0) << "no directory group";
    // The channel's name becomes the guide channel's id and display name, so the guide matches
    // this directory channel.
    const std::string name(Bar().EntryChannel(country, 0)->Name());
    ShowEntry(country, 0);
    MouseClick(*Bar().viewport(), Bar().visualRect(Bar().EntryIndex(country, 0)).center());
    auto* captionLogo = Window().gbPlayer->findChild<QLabel*>("imgPlayingLogo");
    ASSERT_NE(captionLogo, nullptr);
    EXPECT_FALSE(captionLogo->isVisible());

    // The guide gives all three channels the blue icon; the playlist's own logo stays.
    const std::string blueUrl = server.Url("/blue.png");
    std::string guide = "<?xml version=\"1.0\"?><tv>";
    // Guide channels for the directory channel and both playlist entries, every one with the same
    // blue icon address.
    for (const std::string& channel : {name, std::string("Plain News"), std::string("Red News")}) {
        guide += "<channel id=\"" + channel + "\"><display-name>" + channel + "</display-name><icon src=\"" +
                 blueUrl + "\"/></channel>";
    }
    guide += "</tv>";
    const std::string guidePath = (home_ / "tv.xml").string();
    // The temporary stream is flushed and closed at the end of the statement, before the guide is
    // added from the file.
    std::ofstream(guidePath, std::ios::binary) << guide;
    AddGuide(guidePath);

    // The playing channel's logo comes once the guide has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionLogo->isVisible(); }, kBoundMs))
        << "requests: " << server.Requests().size();
    EXPECT_TRUE(IsBlue(captionLogo->pixmap().toImage().pixelColor(8, 8)));
    ShowEntry(country, 0);
    // Passing IsBlue makes the scan look for blue rather than the default red.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsBlue(ImageColour(country, 0, IsBlue)); }, kBoundMs))
        << "the directory channel's guide icon never showed in the bar";

    const TChannelBarGroup news = GroupNamed("News (2)");
    ShowEntry(news, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsBlue(ImageColour(news, 1, IsBlue)); }, kBoundMs))
        << "the playlist entry without tvg-logo never showed the guide's icon";
    // The red playlist logo still shows for the first entry even though the guide gives it the
    // blue icon too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsRed(ImageColour(news, 0)); }, kBoundMs));
    EXPECT_FALSE(IsBlue(ImageColour(news, 0, IsBlue))) << "the playlist's logo wins";

    // Three channels share the blue address, so a count of one shows the fetch is shared.
    int blueRequests = 0;
    for (const test::HttpRequest& request : server.Requests()) {
        blueRequests += request.Target == "/blue.png";
    }
    EXPECT_EQ(blueRequests, 1) << "one address, fetched once";
}

} // namespace
} // namespace vistrel
