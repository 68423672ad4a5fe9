// The player in its window, against streams served by a local HTTP server: playing, replacing,
// every way a station can fail, the cannot-play box, the browser for a typed page, the German
// locale, and the picture following the player box. Needs a display (runs under Xvfb).

#include "player_test_window.h"

#include "platform/Folders.h"
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvPlayerWidget.h"
#include "ui/MpvSession.h"
#include "ui/MpvVideoWidget.h"

#include <QSignalSpy>
#include <clocale>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::LookAt;
using test::PictureBound;
using test::TPicture;
using test::TPlayerTestWindow;
using test::TStreamKind;
using test::WaitFor;

// Members are built in declaration order, so home_ exists before dataHome_ points XDG_DATA_HOME at
// it, and they are destroyed in reverse, so the spies and window go before the factory, the server
// and the restored environment. No window exists until ShowWindow, which lets a test serve extra
// streams or change the environment first.
class PlayerPlaybackTest : public testing::Test {
protected:
    PlayerPlaybackTest() : dataHome_("XDG_DATA_HOME", home_.Path().string()) {
        // Serves the stream folder under its own file names, which is why tests can ask for paths
        // such as /red-blue.ts without serving them first.
        test::ServeStreamFolder(server_);
    }

    void ShowWindow() {
        window_ = std::make_unique<TPlayerTestWindow>(factory_);
        window_->show();
        // Waits until the window is really on screen, so later grabs and clicks act on a mapped
        // window; the ASSERT returns from ShowWindow only, so callers go on regardless.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_NE(window_->Player(), nullptr);
        // The spies are attached once the window is exposed, so both counts start at zero here and
        // record every MediaError and FirstFrame the player emits afterwards.
        errors_ = std::make_unique<QSignalSpy>(window_->Player(), &TPlayerWidget::MediaError);
        firstFrames_ = std::make_unique<QSignalSpy>(window_->Player(), &TPlayerWidget::FirstFrame);
    }

    // The static_cast holds only because the window was built from factory_, the mpv factory; a
    // window made from another factory must not go through this helper.
    TMpvPlayerWidget& Player() const { return *static_cast<TMpvPlayerWidget*>(window_->Player()); }
    // Finds the video surface by object name, so that name must match the one the player gives its
    // child, or the dereference has nothing behind it.
    TMpvVideoWidget& Video() const { return *window_->findChild<TMpvVideoWidget*>("PlayerVideo"); }
    TPicture Picture() const { return LookAt(Video().GrabPicture()); }
    std::string Caption() const { return window_->PlayerBox()->title().toStdString(); }

    // Clicks the entry and waits for its first picture.
    void PlayEntry(int row) {
        // Counting from the current total lets PlayEntry be called for a second entry too: it
        // waits for one more FirstFrame, not for the first one ever.
        const qsizetype before = firstFrames_->count();
        window_->ClickChannel(row);
        ASSERT_TRUE(WaitFor([&] { return firstFrames_->count() > before; }, PictureBound))
            << "no picture; player errors: " << errors_->count();
    }

    test::TempDir home_;
    test::ScopedEnv dataHome_;
    test::LocalHttpServer server_;
    TMpvPlayerFactory factory_;
    std::unique_ptr<TPlayerTestWindow> window_;
    std::unique_ptr<QSignalSpy> errors_;
    std::unique_ptr<QSignalSpy> firstFrames_;
};

TEST_F(PlayerPlaybackTest, ClickingAChannelEntryPlaysItUprightInTheBox) {
    struct StreamCase {
        const char* name;
        const char* path;
        const char* screenshot;
    };
    // Both cases send the same red-above-blue picture in two containers, so the same colour checks
    // apply to each.
    const StreamCase cases[] = {{"Transport Stream", "red-blue.ts", "playing-ts"},
                                {"HLS", "hls/index.m3u8", "playing-hls"}};
    ShowWindow();
    for (const StreamCase& c : cases) {
        window_->AddChannel(c.name, server_.Url(std::string("/") + c.path));
    }
    // Rows follow the order of AddChannel, so row i is cases[i]; the bound 2 is the number of
    // cases.
    for (int row = 0; row < 2; ++row) {
        const StreamCase& c = cases[row];
        SCOPED_TRACE(c.name);
        PlayEntry(row);
        EXPECT_EQ(Caption(), std::string("Now Watching: ") + c.name);
        // FirstFrame alone could come before anything is on screen, so the test waits for five
        // more drawn frames before it grabs the picture.
        const qint64 framesAtFirst = Player().FramesDrawn();
        ASSERT_TRUE(WaitFor([&] { return Player().FramesDrawn() >= framesAtFirst + 5; }, PictureBound));

        // Red above blue: not a uniform grab, and not upside down.
        const TPicture picture = Picture();
        EXPECT_TRUE(test::IsRed(picture.top)) << test::Describe(picture);
        EXPECT_TRUE(test::IsBlue(picture.bottom)) << test::Describe(picture);
        EXPECT_TRUE(test::SavePlayerScreenshot(*window_, c.screenshot));
    }
    // Summed over both streams: neither the first play nor its replacement may report an error.
    EXPECT_EQ(errors_->count(), 0);
}

TEST_F(PlayerPlaybackTest, ASecondEntryReplacesTheFirstStream) {
    ShowWindow();
    window_->AddChannel("Red Blue", server_.Url("/red-blue.ts"));
    window_->AddChannel("Lime Yellow", server_.Url("/green-yellow.ts"));
    PlayEntry(0);
    // Checks that the first stream is really showing, so the colour change that follows comes from
    // the second stream.
    ASSERT_TRUE(test::IsRed(Picture().top));

    PlayEntry(1);
    // The first picture reported for the second address is already the second stream's.
    const TPicture picture = Picture();
    EXPECT_TRUE(test::IsLime(picture.top)) << test::Describe(picture);
    EXPECT_TRUE(test::IsYellow(picture.bottom)) << test::Describe(picture);
    EXPECT_EQ(Caption(), "Now Watching: Lime Yellow");
    // The player's link must be the second address, not the first, once the replacement has drawn.
    EXPECT_EQ(Player().Link(), server_.Url("/green-yellow.ts"));
    EXPECT_EQ(errors_->count(), 0);
    EXPECT_TRUE(test::SavePlayerScreenshot(*window_, "replaced"));
}

TEST_F(PlayerPlaybackTest, AStationThatFailsShowsTheCannotPlayBoxAndKeepsTheCaption) {
    // Each kind serves a copy of a stream file under a new path and decides how the server behaves
    // for it, matching the Silent, Stalled and Ended cases below.
    test::ServeStream(server_, "silent.ts", "red-blue.ts", TStreamKind::Silent);
    test::ServeStream(server_, "stall.ts", "red-blue.ts", TStreamKind::Stall);
    test::ServeStream(server_, "ended.ts", "short.ts", TStreamKind::Live);
    std::string refused;
    {
        test::LocalHttpServer gone;
        refused = gone.Url("/channel.ts");
        gone.Stop();
    }
    struct FailureCase {
        std::string name;
        std::string link;
        // A piece of mpv's account of the failure, shown as the box's details.
        std::string reason;
    };
    // Thirty seconds beyond mpv's own network time-out, so that the Silent case, which only fails
    // once that time-out runs out, still opens its box inside the wait.
    const std::chrono::seconds networkBound{TMpvSession::NetworkTimeoutSeconds + 30};
    const FailureCase cases[] = {
        {"Missing", server_.Url("/missing.ts"), "404"},
        {"Refused", refused, "Connection refused"},
        {"Web page", server_.Url("/page.html"), "recognize file format"},
        // The server takes the connection and never answers: bounded by the network time-out.
        {"Silent", server_.Url("/silent.ts"), "Failed to open"},
        // A live stream that stops delivering, and one that ends: a channel does not end.
        {"Stalled", server_.Url("/stall.ts"), "The stream ended."},
        {"Ended", server_.Url("/ended.ts"), "The stream ended."},
    };
    ShowWindow();
    for (const FailureCase& c : cases) {
        window_->AddChannel(c.name, c.link);
    }
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const FailureCase& c = cases[row];
        SCOPED_TRACE(c.name);
        // The defaults, a parent present and the window unusable, are the opposite of what is
        // expected, so every field must be overwritten by the callback for the checks below to
        // pass.
        struct {
            QString title, text, details;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            bool owned = true;
            bool windowUsable = false;
            std::string caption;
        } seen;
        test::TWhileBoxOpen whileOpen([&](QMessageBox& box) {
            // owned is true when the box has a parent; windowUsable needs the main window enabled
            // and no modal widget active, so the box is expected to be parentless and non-modal.
            seen = {box.windowTitle(),
                    box.text(),
                    box.detailedText(),
                    box.icon(),
                    box.parentWidget() != nullptr,
                    window_->isEnabled() && QApplication::activeModalWidget() == nullptr,
                    Caption()};
            // Only the first case, Missing, saves a picture of the box.
            if (row == 0) {
                EXPECT_TRUE(
                    box.grab().save(QString::fromStdString(test::PlayerScreenshot("cannot-play").string())));
            }
        });
        // Taken for each case, so the check below finds exactly one new MediaError for this
        // address, whatever earlier rows reported.
        const qsizetype errorsBefore = errors_->count();
        window_->ClickChannel(row);
        ASSERT_TRUE(WaitFor([&] { return whileOpen.Done(); }, networkBound));

        EXPECT_EQ(seen.title, "Vistrel");
        EXPECT_EQ(seen.text, "Vistrel can not play this channel.");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_FALSE(seen.owned);
        EXPECT_TRUE(seen.windowUsable);
        EXPECT_TRUE(seen.details.contains(QString::fromStdString(c.reason))) << seen.details.toStdString();
        EXPECT_EQ(seen.caption, "Now Watching: " + c.name);
        // Checked both while the box was open and after it closed: a failure must not clear the
        // caption set when the entry was clicked.
        EXPECT_EQ(Caption(), "Now Watching: " + c.name);
        // One report per failed address.
        EXPECT_EQ(errors_->count(), errorsBefore + 1);
    }
    // The window counts each box it shows; one per case means no failure opened a second box.
    EXPECT_EQ(window_->CannotPlayShown(), static_cast<int>(std::size(cases)));
}

TEST_F(PlayerPlaybackTest, AnAddressStillConnectingIsReplacedWithoutWaitingForIt) {
    test::ServeStream(server_, "silent.ts", "red-blue.ts", TStreamKind::Silent);
    ShowWindow();
    window_->AddChannel("Silent", server_.Url("/silent.ts"));
    window_->AddChannel("Red Blue", server_.Url("/red-blue.ts"));
    window_->ClickChannel(0);
    // Waits only until the server has seen a request, so the Silent address is still connecting
    // when the second entry is clicked.
    ASSERT_TRUE(WaitFor([&] { return !server_.Requests().empty(); }, PictureBound));
    // The second entry plays before the first would have timed out, and the abandoned address
    // is not reported as a failure.
    const std::chrono::seconds beforeTimeOut{TMpvSession::NetworkTimeoutSeconds - 2};
    window_->ClickChannel(1);
    EXPECT_TRUE(WaitFor([&] { return firstFrames_->count() == 1; }, beforeTimeOut));
    // A long run of drawn frames shows that the second stream kept playing and was not cut off by
    // a late failure of the abandoned address.
    EXPECT_TRUE(WaitFor([&] { return Player().FramesDrawn() > 250; }, PictureBound));
    EXPECT_EQ(errors_->count(), 0);
    EXPECT_EQ(window_->CannotPlayShown(), 0);
    EXPECT_EQ(Caption(), "Now Watching: Red Blue");
}

TEST_F(PlayerPlaybackTest, TheMainWindowStaysUsableWhileTheCannotPlayBoxIsOpen) {
    ShowWindow();
    window_->AddChannel("Missing", server_.Url("/missing.ts"));
    window_->AddChannel("Red Blue", server_.Url("/red-blue.ts"));
    bool playedMeanwhile = false;
    // The callback runs while the box is open, so the second click and the wait for its picture
    // happen with the box still on screen.
    test::TWhileBoxOpen whileOpen([&](QMessageBox&) {
        // Another entry, clicked while the box is open, plays.
        window_->ClickChannel(1);
        playedMeanwhile = WaitFor([&] { return firstFrames_->count() > 0; }, PictureBound);
        EXPECT_EQ(Caption(), "Now Watching: Red Blue");
        EXPECT_TRUE(test::SavePlayerScreenshot(*window_, "box-open"));
    });
    window_->ClickChannel(0);
    ASSERT_TRUE(WaitFor([&] { return whileOpen.Done(); }, PictureBound));
    EXPECT_TRUE(playedMeanwhile);
    // Exactly one MediaError, for the missing address; playing the second entry adds none.
    EXPECT_EQ(errors_->count(), 1);
    // The picture left on screen after the box closes is still the second stream's.
    EXPECT_TRUE(test::IsRed(Picture().top));
}

TEST_F(PlayerPlaybackTest, AFileThatPlaysToItsEndIsNoFailure) {
    ShowWindow();
    window_->AddChannel("Short", server_.Url("/short.ts"));
    PlayEntry(0);
    // The short file runs out and the player falls idle; an end of file must not count as a
    // failure.
    ASSERT_TRUE(WaitFor([&] { return Player().IsIdle(); }, PictureBound));
    // A failure would have been posted before the player fell idle; let it arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors_->count(), 0);
    EXPECT_EQ(window_->CannotPlayShown(), 0);
}

TEST_F(PlayerPlaybackTest, ATypedPageThePlayerRefusesOpensInTheBrowserAsTyped) {
    const std::filesystem::path browser = test::FixturePath("ui/player/browser");
    const std::filesystem::path record = home_ / "browser-argument.txt";
    // Every XDG lookup and PATH point into the fixture folder, so opening a link finds the
    // fixture's browser, which writes the argument it receives to the file named by
    // VISTREL_BROWSER_RECORD.
    test::ScopedEnv configHome("XDG_CONFIG_HOME", (browser / "config").string());
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", (browser / "config").string());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", (browser / "data").string());
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
    test::ScopedEnv path("PATH", (browser / "bin").string() + ":" + platform::GetEnvironment("PATH"));
    test::ScopedEnv recordTo("VISTREL_BROWSER_RECORD", record.string());

    ShowWindow();
    // Spaces are kept before and after the address: the browser must get exactly what was typed,
    // while the player gets it trimmed.
    const std::string typed = "  " + server_.Url("/page.html") + "   ";
    window_->TypeLink(QString::fromStdString(typed));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(record); }, PictureBound));
    EXPECT_EQ(test::ReadFileBytes(record), typed);
    // The player was given the trimmed address; a typed link leaves the caption alone.
    EXPECT_EQ(Player().Link(), server_.Url("/page.html"));
    EXPECT_EQ(Caption(), "Now Watching:");
    // The player's refusal of the page is reported as one MediaError, yet it leads to the browser
    // and not to the cannot-play box.
    EXPECT_EQ(errors_->count(), 1);
    EXPECT_EQ(window_->CannotPlayShown(), 0);
}

TEST_F(PlayerPlaybackTest, PlaysUnderAGermanLocale) {
    const std::filesystem::path locales = test::PlayerStreams() / "locale";
    // The German locale is built into the stream folder; without it the test is skipped, not
    // failed.
    if (!std::filesystem::exists(locales / "de_DE.UTF-8")) {
        GTEST_SKIP() << "the German locale could not be made when the test streams were";
    }
    // LOCPATH makes glibc look for locales in that folder instead of the system one.
    test::ScopedEnv localePath("LOCPATH", locales.string());
    // As QApplication does for a German user: every category from the environment.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Proves the locale took effect: under de_DE the decimal separator is a comma, so 2.5 prints
    // as 2,5.
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.1f", 2.5);
    ASSERT_STREQ(formatted, "2,5");

    ShowWindow();
    window_->AddChannel("Red Blue", server_.Url("/red-blue.ts"));
    PlayEntry(0);
    EXPECT_TRUE(test::IsRed(Picture().top));
    // After playback only numeric formatting is back to C, while character handling stays German,
    // so only LC_NUMERIC was changed on the way to playing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
    // The window is destroyed before the locale is set back, so the player is torn down under the
    // locale it ran with, and later tests start from C.
    window_.reset();
    std::setlocale(LC_ALL, "C");
}

TEST_F(PlayerPlaybackTest, ThePictureFillsThePlayerBoxAfterEveryResizeAndSplitterMove) {
    struct LayoutCase {
        const char* name;
        std::function<void(TPlayerTestWindow&)> change;
    };
    const LayoutCase cases[] = {
        {"wide window", [](TPlayerTestWindow& window) { window.resize(1100, 500); }},
        {"tall window", [](TPlayerTestWindow& window) { window.resize(640, 900); }},
        {"splitter to the right",
         [](TPlayerTestWindow& window) {
             // Gives the left pane 500 and the right 200, then 120 and 600, so each splitter move
             // changes the player's width.
             window.Splitter()->setSizes({500, 200});
         }},
        {"splitter to the left",
         [](TPlayerTestWindow& window) {
             window.Splitter()->setSizes({120, 600});
         }},
        {"small window", [](TPlayerTestWindow& window) { window.resize(420, 360); }},
    };
    ShowWindow();
    window_->AddChannel("Red Blue", server_.Url("/red-blue.ts"));
    PlayEntry(0);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize before = Video().size();
        c.change(*window_);
        // Every change must alter the video size; otherwise the checks below would only see the
        // previous layout again.
        ASSERT_TRUE(WaitFor([&] { return Video().size() != before; }, 10s));
        QCoreApplication::processEvents();

        // The player takes the whole box below the media source strip...
        const QRect box = window_->PlayerBox()->contentsRect();
        const QRect player = window_->Player()->geometry();
        EXPECT_GT(player.top(), window_->MediaSourceStrip()->geometry().bottom());
        // The player may leave up to 12 pixels of the box free on the right, bottom and left; its
        // top is bounded by the media source strip instead.
        EXPECT_LE(box.right() - player.right(), 12);
        EXPECT_LE(box.bottom() - player.bottom(), 12);
        EXPECT_LE(player.left() - box.left(), 12);

        // ...and the picture, drawn at the new size, spans it in one direction, centred.
        const QImage grab = Video().GrabPicture();
        // The grab is in device pixels: at a ratio of 2 a 400x300 widget gives an 800x600 image,
        // which shows the picture was drawn at the new size and not stretched from the old one.
        EXPECT_EQ(grab.size(), Video().size() * Video().devicePixelRatioF());
        const TPicture picture = LookAt(grab);
        // Within two pixels of the grab's edges; the picture need fill only one direction, so a
        // wide box has bars at the sides and a tall box has them above and below.
        const bool fullWidth = picture.extent.width() >= grab.width() - 2;
        const bool fullHeight = picture.extent.height() >= grab.height() - 2;
        EXPECT_TRUE(fullWidth || fullHeight) << test::Describe(picture);
        // The picture's centre may be off the grab's centre by at most two pixels on either axis.
        EXPECT_LE(std::abs(picture.extent.center().x() - grab.width() / 2), 2) << test::Describe(picture);
        EXPECT_LE(std::abs(picture.extent.center().y() - grab.height() / 2), 2) << test::Describe(picture);
        EXPECT_TRUE(test::IsRed(picture.top) && test::IsBlue(picture.bottom)) << test::Describe(picture);
    }
    EXPECT_TRUE(test::SavePlayerScreenshot(*window_, "resized"));
}

// A player component that cannot play anything, as a test of a window puts in its place.
class TFailingPlayer : public TPlayerWidget {
public:
    using TPlayerWidget::TPlayerWidget;
    // The error is emitted from a zero-delay timer, so it arrives through the event loop after
    // Play has returned, carrying the link in its text.
    void Play(const std::string& link) override {
        QTimer::singleShot(0, this,
                           [this, link] { emit MediaError(QString::fromStdString("cannot open " + link)); });
    }
    // Headers are ignored: this player fails every link the same way.
    void PlayWithHeaders(const std::string& link, const TStreamHeaders&) override { Play(link); }
    void Retranslate() override {}
    std::int64_t FramesDrawn() const override { return 0; }
    void SetSound(int, bool) override {}
};

class TFailingPlayerFactory : public IPlayerFactory {
public:
    // Throwing from TestPlayer lets the test show that the window is still built, and still plays
    // through this factory, when the factory's own check fails.
    void TestPlayer() override { throw std::runtime_error("no player here"); }
    TPlayerWidget* CreatePlayer(QWidget* parent) override { return new TFailingPlayer(parent); }
};

TEST(PlayerFactoryTest, TheWindowPlaysThroughWhicheverPlayerTheFactoryMakes) {
    test::TempDir home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.Path().string());
    // The mpv factory's check passes here, in contrast to the failing factory below.
    EXPECT_NO_THROW(TMpvPlayerFactory().TestPlayer());

    TFailingPlayerFactory failing;
    EXPECT_THROW(failing.TestPlayer(), std::runtime_error);
    TPlayerTestWindow window(failing);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window must hold the player this factory made, not an mpv player.
    ASSERT_NE(dynamic_cast<TFailingPlayer*>(window.Player()), nullptr);
    window.AddChannel("Nowhere", "http://127.0.0.1:9/tv");
    QString details;
    test::TWhileBoxOpen whileOpen([&](QMessageBox& box) { details = box.detailedText(); });
    window.ClickChannel(0);
    ASSERT_TRUE(WaitFor([&] { return whileOpen.Done(); }, 10s));
    // The box's details carry the player's own error text unchanged.
    EXPECT_EQ(details, "cannot open http://127.0.0.1:9/tv");
    // The caption names the clicked entry even though its playing failed.
    EXPECT_EQ(window.PlayerBox()->title(), "Now Watching: Nowhere");
}

} // namespace
} // namespace vistrel
