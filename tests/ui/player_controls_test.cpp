// The player's own controls while a stream plays: the strip under the picture, the keys, the
// double-click and Escape for fullscreen, and the right-click menu. Needs a display (runs under
// Xvfb) and a local HTTP server.

#include "player_test_window.h"

#include "support/WindowInput.h"

#include "languages/Gettext.h"
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvPlayerWidget.h"
#include "ui/MpvVideoSurface.h"
#include "ui/MpvVideoWidget.h"
#include "ui/PictureFrame.h"

#include <QAbstractSlider>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::kPictureBound;
using test::TPlayerTestWindow;
using test::WaitFor;

// This bound applies to each player state change the tests wait for, and to each step of RunSteps.
constexpr std::chrono::seconds kStateBound{20};

class PlayerControlsTest : public testing::Test {
protected:
    // home_ is declared before dataHome_, so the folder exists when XDG_DATA_HOME is pointed at it
    // for the fixture's lifetime.
    PlayerControlsTest() : dataHome_("XDG_DATA_HOME", home_.Path().string()) {
        test::ServeStreamFolder(server_);
    }

    // Shows the window and plays the stream until its first picture.
    void PlayInWindow(const std::string& path) {
        // Each call builds a new window and a new spy, so the first-frame count starts again for
        // every stream played.
        window_ = std::make_unique<TPlayerTestWindow>(factory_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The spy is connected before the channel is added and clicked, so the first frame cannot
        // pass unseen.
        firstFrames_ = std::make_unique<QSignalSpy>(window_->Player(), &TPlayerWidget::FirstFrame);
        window_->AddChannel("Channel", server_.Url("/" + path));
        window_->ClickChannel(0);
        ASSERT_TRUE(WaitFor([&] { return firstFrames_->count() == 1; }, kPictureBound));
    }

    // The factory is the mpv one, so the player is cast to the mpv widget without a check.
    TMpvPlayerWidget& Player() const { return *static_cast<TMpvPlayerWidget*>(window_->Player()); }
    // These lookups by object name are dereferenced without a check, so the names must exist in
    // the window.
    TMpvVideoWidget& Video() const { return *window_->findChild<TMpvVideoWidget*>("PlayerVideo"); }
    QWidget& Frame() const { return *window_->findChild<QWidget*>("PlayerFrame"); }
    // Controls are looked up among the player's children, not the whole window's.
    template <typename T> T& Control(const char* name) const {
        return *window_->Player()->findChild<T*>(name);
    }

    // True once more pictures have been drawn than now: the player is really playing.
    bool PicturesMove() const {
        // The frame count is taken once; the wait succeeds when more than two further frames have
        // been drawn.
        const std::int64_t now = Player().FramesDrawn();
        return WaitFor([&] { return Player().FramesDrawn() > now + 2; }, kPictureBound);
    }

    test::TempDir home_;
    test::ScopedEnv dataHome_;
    test::LocalHttpServer server_;
    TMpvPlayerFactory factory_;
    std::unique_ptr<TPlayerTestWindow> window_;
    std::unique_ptr<QSignalSpy> firstFrames_;
};

struct TStep {
    const char* what;
    std::function<void()> act;
    std::function<bool()> reached;
};

// Each step acts and then waits for its state; EXPECT lets later steps run after a failed one, and
// the trace names the step.
void RunSteps(const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(WaitFor(step.reached, kStateBound));
    }
}

TEST_F(PlayerControlsTest, TheStripUnderThePictureDrivesThePlayer) {
    PlayInWindow("red-blue.ts");
    auto& playPause = Control<QToolButton>("btnPlayPause");
    auto& stop = Control<QToolButton>("btnStop");
    auto& mute = Control<QToolButton>("btnMute");
    auto& volume = Control<QAbstractSlider>("sldVolume");
    EXPECT_EQ(playPause.toolTip(), "Pause");
    // Each step starts from the state the one before it left, so the order matters. For example,
    // the play-after-stop step counts a second first frame.
    RunSteps({
        {"pause", [&] { test::MouseClick(playPause); },
         [&] { return Player().IsPaused() && playPause.toolTip() == "Play"; }},
        {"play on", [&] { test::MouseClick(playPause); },
         [&] { return !Player().IsPaused() && playPause.toolTip() == "Pause"; }},
        {"mute", [&] { test::MouseClick(mute); }, [&] { return Player().IsMuted() && mute.isChecked(); }},
        {"sound back", [&] { test::MouseClick(mute); },
         [&] { return !Player().IsMuted() && !mute.isChecked(); }},
        {"volume down", [&] { volume.setValue(35); }, [&] { return Player().Volume() == 35; }},
        {"stop", [&] { test::MouseClick(stop); },
         [&] { return Player().IsIdle() && playPause.toolTip() == "Play"; }},
        // After a stop, play opens the same address again.
        {"play after stop", [&] { test::MouseClick(playPause); }, [&] { return firstFrames_->count() == 2; }},
    });
    // The volume set before the stop survives it, and play reopens the same address.
    EXPECT_TRUE(PicturesMove());
    EXPECT_EQ(volume.value(), 35);
    EXPECT_EQ(Player().Link(), server_.Url("/red-blue.ts"));
}

TEST_F(PlayerControlsTest, KeysOnThePictureControlThePlayer) {
    PlayInWindow("red-blue.ts");
    QWidget* top = window_.get();
    // A click on the picture gives it the keyboard; the keys then come through the window.
    test::MouseClick(Video());
    ASSERT_EQ(top->focusWidget(), &Video());
    // The key is captured by value, because each inner lambda runs after press has returned.
    const auto press = [&](Qt::Key key) { return [&, key] { test::KeyClick(*top, key); }; };
    // F and F11 both enter fullscreen, and F also leaves it, so pressing F twice toggles the
    // fullscreen state.
    RunSteps({
        {"Space pauses", press(Qt::Key_Space), [&] { return Player().IsPaused(); }},
        {"Space plays on", press(Qt::Key_Space), [&] { return !Player().IsPaused(); }},
        {"M mutes", press(Qt::Key_M), [&] { return Player().IsMuted(); }},
        {"M gives the sound back", press(Qt::Key_M), [&] { return !Player().IsMuted(); }},
        {"F goes fullscreen", press(Qt::Key_F),
         [&] { return Player().IsFullScreen() && top->isFullScreen(); }},
        {"Escape leaves it", press(Qt::Key_Escape),
         [&] { return !Player().IsFullScreen() && !top->isFullScreen(); }},
        {"F11 goes fullscreen", press(Qt::Key_F11), [&] { return Player().IsFullScreen(); }},
        {"F leaves it", press(Qt::Key_F), [&] { return !Player().IsFullScreen() && !top->isFullScreen(); }},
    });
    EXPECT_TRUE(PicturesMove());
}

TEST_F(PlayerControlsTest, UpAndDownSetTheVolumeInStepsAndPageKeysAskForAnotherChannel) {
    PlayInWindow("red-blue.ts");
    QWidget* top = window_.get();
    QSignalSpy sound(window_->Player(), &TPlayerWidget::SoundChanged);
    QSignalSpy next(window_->Player(), &TPlayerWidget::NextChannelRequested);
    QSignalSpy previous(window_->Player(), &TPlayerWidget::PreviousChannelRequested);
    test::MouseClick(Video());
    ASSERT_EQ(top->focusWidget(), &Video());
    const auto press = [&](Qt::Key key) { return [&, key] { test::KeyClick(*top, key); }; };
    auto& volume = Control<QAbstractSlider>("sldVolume");
    // The volume starts at 100, as the first step's 95 shows. It then goes 95, 85, 90, and 98 when
    // set. Up from 98 stops at 100 rather than 103.
    RunSteps({
        {"Down lowers the volume by 5", press(Qt::Key_Down), [&] { return Player().Volume() == 95; }},
        // The second key comes before mpv has reported the first.
        {"two Downs in a row lower it by 10",
         [&] {
             test::KeyClick(*top, Qt::Key_Down);
             test::KeyClick(*top, Qt::Key_Down);
         },
         [&] { return Player().Volume() == 85; }},
        {"Up raises it by 5", press(Qt::Key_Up),
         [&] { return Player().Volume() == 90 && volume.value() == 90; }},
        {"near the top", [&] { volume.setValue(98); }, [&] { return Player().Volume() == 98; }},
        {"Up stops at 100", press(Qt::Key_Up), [&] { return Player().Volume() == 100; }},
    });
    // The last sound signal must carry the final volume, 100, with false as its second argument.
    ASSERT_GE(sound.count(), 1);
    EXPECT_EQ(sound.last().at(0).toInt(), 100);
    EXPECT_FALSE(sound.last().at(1).toBool());

    // The counts are checked at once without waiting, so these requests must be emitted while the
    // key is handled.
    test::KeyClick(*top, Qt::Key_PageDown);
    test::KeyClick(*top, Qt::Key_PageDown);
    test::KeyClick(*top, Qt::Key_PageUp);
    EXPECT_EQ(next.count(), 2);
    EXPECT_EQ(previous.count(), 1);
    EXPECT_TRUE(PicturesMove()) << "zapping is the window's to do; the player plays on";
}

TEST_F(PlayerControlsTest, ThePictureShowsWhenItHasTheKeyboard) {
    PlayInWindow("red-blue.ts");
    // Only the active window has a keyboard focus to show.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isActiveWindow(); }, 5000));
    auto* frame = qobject_cast<TPictureFrame*>(&Frame());
    ASSERT_NE(frame, nullptr);
    // The ring counts as shown when the middle of the left edge and the middle of the top edge
    // both have the focus colour.
    const auto ringShown = [&] {
        const QImage picture = frame->grab().toImage();
        return picture.pixelColor(0, picture.height() / 2) == frame->focusColor() &&
               picture.pixelColor(picture.width() / 2, 0) == frame->focusColor();
    };
    test::MouseClick(Video());
    ASSERT_TRUE(Video().hasFocus());
    EXPECT_TRUE(frame->IsFocusShown());
    EXPECT_TRUE(ringShown());
    // This screenshot records the ring as it looks while the picture has the keyboard.
    EXPECT_TRUE(test::SavePlayerScreenshot(*window_, "keyboard-focus"));

    auto* edit = window_->findChild<QLineEdit*>("edtMediaSource");
    ASSERT_NE(edit, nullptr);
    test::MouseClick(*edit);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(frame->IsFocusShown());
    EXPECT_FALSE(ringShown());

    // On the whole screen the picture has the keyboard, and no ring narrows it.
    test::MouseDoubleClick(Video(), Video().rect().center());
    ASSERT_TRUE(WaitFor([&] { return window_->isFullScreen(); }, kStateBound));
    EXPECT_FALSE(frame->IsFocusShown());
    // In fullscreen the picture starts at its parent's origin, with no frame margin around it.
    EXPECT_EQ(Video().geometry(), QRect(QPoint(0, 0), Video().size()));
    test::KeyClick(*window_, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !window_->isFullScreen(); }, kStateBound));
    // Leaving fullscreen with the picture still focused brings the ring back.
    EXPECT_TRUE(frame->IsFocusShown());
}

TEST_F(PlayerControlsTest, DoubleClickShowsThePictureOnTheWholeScreenAndBack) {
    PlayInWindow("red-blue.ts");
    // Geometry and size are kept here, so the return from fullscreen can be checked against them.
    const QRect playerBefore = window_->Player()->geometry();
    const QSize videoBefore = Video().size();

    test::MouseDoubleClick(Video(), Video().rect().center());
    ASSERT_TRUE(WaitFor([&] { return window_->isFullScreen() && Frame().geometry() == window_->rect(); },
                        kStateBound));
    // The picture and its strip cover the whole window (which the window manager, if there is
    // one, spreads over the screen).
    EXPECT_EQ(Frame().parentWidget(), window_.get());
    EXPECT_TRUE(PicturesMove());
    const test::TPicture picture = test::LookAt(Video().GrabPicture());
    // Letterboxing is allowed: one dimension of the picture must fill the video to within 2
    // pixels.
    EXPECT_TRUE(picture.extent.height() >= Video().height() - 2 ||
                picture.extent.width() >= Video().width() - 2)
        << test::Describe(picture);
    // The top must be red and the bottom blue, so the picture is upright as well as large.
    EXPECT_TRUE(test::IsRed(picture.top) && test::IsBlue(picture.bottom)) << test::Describe(picture);
    EXPECT_TRUE(test::SavePlayerScreenshot(*window_, "fullscreen"));

    test::MouseDoubleClick(Video(), Video().rect().center());
    ASSERT_TRUE(
        WaitFor([&] { return !window_->isFullScreen() && window_->Player()->geometry() == playerBefore; },
                kStateBound));
    EXPECT_EQ(Frame().parentWidget(), window_->Player());
    EXPECT_EQ(Video().size(), videoBefore);
    EXPECT_TRUE(PicturesMove());
}

// Separators are skipped; the entry texts are kept as the actions hold them.
std::vector<std::string> Entries(const QMenu& menu) {
    std::vector<std::string> entries;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            entries.push_back(action->text().toStdString());
        }
    }
    return entries;
}

// Opens the picture's right-click menu and hands it to the action while it is open; the menu runs
// its own event loop, so the action runs from a timer.
void WithMenuOpenedBy(const std::function<void()>& open, const std::function<void(QMenu&)>& action) {
    // done stops the timer from acting twice, because the timer keeps firing while the menu
    // closes.
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || done) {
            return;
        }
        done = true;
        action(*menu);
        menu->close();
    });
    timer.start(20);
    // open runs the menu's own loop; done is still false afterwards only if no popup menu ever
    // appeared.
    open();
    EXPECT_TRUE(done);
}

// A right click on the picture, through the window.
void WithContextMenu(QWidget& picture, const std::function<void(QMenu&)>& action) {
    WithMenuOpenedBy([&] { test::MouseClick(picture, picture.rect().center(), Qt::RightButton); }, action);
}

void Choose(QMenu& menu, const char* name) {
    // The action is looked up by object name among the menu's children.
    auto* action = menu.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(test::ChooseFromMenu(menu, *action));
}

// The picture is drawn on a surface of its own, made after the window has first been painted, so
// the window around it draws without OpenGL; input the windowing system still delivers to that
// surface works as it does on the picture area.
TEST_F(PlayerControlsTest, InputThatReachesThePicturesSurfaceDrivesThePlayer) {
    PlayInWindow("red-blue.ts");
    // The window uses a raster surface; only the picture's own surface draws through mpv.
    EXPECT_EQ(window_->windowHandle()->surfaceType(), QSurface::RasterSurface);
    TMpvVideoSurface* surface = Video().Surface();
    ASSERT_NE(surface, nullptr);
    // The surface is flagged transparent for input, yet the steps below send input to it directly.
    EXPECT_TRUE(surface->flags().testFlag(Qt::WindowTransparentForInput));
    const QPoint centre(surface->width() / 2, surface->height() / 2);

    RunSteps({
        {"Space pauses", [&] { QTest::keyClick(surface, Qt::Key_Space); },
         [&] { return Player().IsPaused(); }},
        {"M mutes", [&] { QTest::keyClick(surface, Qt::Key_M); }, [&] { return Player().IsMuted(); }},
        {"double-click goes fullscreen", [&] { QTest::mouseDClick(surface, Qt::LeftButton, {}, centre); },
         [&] { return Player().IsFullScreen(); }},
        {"Escape leaves it", [&] { QTest::keyClick(surface, Qt::Key_Escape); },
         [&] { return !Player().IsFullScreen(); }},
    });
    // The press alone opens the menu. Its first entry reads Play, because the Space step left the
    // player paused.
    WithMenuOpenedBy([&] { QTest::mousePress(surface, Qt::RightButton, {}, centre); },
                     [&](QMenu& menu) { EXPECT_EQ(Entries(menu).front(), "Play"); });
}

TEST_F(PlayerControlsTest, TheRightClickMenuOffersThePlayersCommands) {
    struct MenuCase {
        const char* path;
        std::vector<std::string> entries;
    };
    // The menus differ only by the audio track entry, placed before the copy entry.
    const MenuCase cases[] = {
        {"red-blue.ts", {"Pause", "Stop", "Mute", "Fullscreen", "Copy stream address"}},
        // The choice of the audio track is offered only when there is one.
        {"two-audio.ts", {"Pause", "Stop", "Mute", "Fullscreen", "Audio track", "Copy stream address"}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.path);
        PlayInWindow(c.path);
        // The wait for both tracks makes sure the menu includes the audio track entry.
        if (std::string(c.path) == "two-audio.ts") {
            ASSERT_TRUE(WaitFor([&] { return Player().AudioTracks().size() == 2; }, kStateBound));
        }
        WithContextMenu(Video(), [&](QMenu& menu) {
            EXPECT_EQ(Entries(menu), c.entries);
            Choose(menu, "actCopyAddress");
        });
        // Copying puts the full stream address on the clipboard.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), server_.Url(std::string("/") + c.path));

        WithContextMenu(Video(), [&](QMenu& menu) { Choose(menu, "actMute"); });
        EXPECT_TRUE(WaitFor([&] { return Player().IsMuted(); }, kStateBound));
        WithContextMenu(Video(), [&](QMenu& menu) {
            // Each opening of the menu reflects the current state, so mute is checked now.
            EXPECT_TRUE(menu.findChild<QAction*>("actMute")->isChecked());
            Choose(menu, "actPlayPause");
        });
        EXPECT_TRUE(WaitFor([&] { return Player().IsPaused(); }, kStateBound));
        WithContextMenu(Video(), [&](QMenu& menu) {
            // After the pause, the play/pause entry reads Play.
            EXPECT_EQ(menu.findChild<QAction*>("actPlayPause")->text(), "Play");
            Choose(menu, "actStop");
        });
        EXPECT_TRUE(WaitFor([&] { return Player().IsIdle(); }, kStateBound));
        WithContextMenu(Video(),
                        [&](QMenu& menu) { EXPECT_FALSE(menu.findChild<QAction*>("actStop")->isEnabled()); });
        // The window and its player are destroyed before the next case builds new ones.
        window_.reset();
    }
}

TEST_F(PlayerControlsTest, TheAudioTrackChoiceSwitchesTheLanguage) {
    PlayInWindow("two-audio.ts");
    ASSERT_TRUE(WaitFor([&] { return Player().AudioTracks().size() == 2; }, kStateBound));
    const std::vector<TAudioTrack> before = Player().AudioTracks();
    // The first track is selected when playback starts.
    EXPECT_TRUE(before[0].selected);
    EXPECT_FALSE(before[1].selected);
    WithContextMenu(Video(), [&](QMenu& menu) {
        QMenu* audio = menu.findChild<QMenu*>("menuAudioTrack");
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(Entries(*audio), (std::vector<std::string>{"1: eng", "2: deu"}));
        EXPECT_TRUE(audio->actions()[0]->isChecked());
        // A click on the entry opens the list of tracks beside the menu.
        test::MouseClick(menu, menu.actionGeometry(audio->menuAction()).center());
        EXPECT_TRUE(test::ChooseFromMenu(*audio, *audio->actions()[1]));
    });
    // The wait for the selection to move to the second track also needs both tracks to be listed
    // again.
    EXPECT_TRUE(
        WaitFor([&] { return Player().AudioTracks().size() == 2 && Player().AudioTracks()[1].selected; },
                kStateBound));
    EXPECT_FALSE(Player().AudioTracks()[0].selected);
    EXPECT_TRUE(PicturesMove());
}

TEST_F(PlayerControlsTest, TheControlsSpeakTheInterfaceLanguageAfterRetranslation) {
    // The translator's folder and base name are saved here and restored at the end.
    TTranslator& translator = GetTranslator();
    const std::string folder = translator.CatalogueFolder();
    const std::string baseName = translator.ProgramBaseName();
    // The test catalogue is given as a folder path with a trailing slash, plus the base name
    // "player".
    translator.SetCatalogueLocation(test::FixturePath("ui/player/catalogue").string() + "/", "player");
    PlayInWindow("two-audio.ts");
    ASSERT_TRUE(WaitFor([&] { return Player().AudioTracks().size() == 2; }, kStateBound));

    struct LanguageCase {
        const char* code;
        std::vector<std::string> strip;
        std::vector<std::string> menu;
    };
    const LanguageCase cases[] = {
        {"de",
         {"Anhalten", "Stopp", "Stumm", "Lautstärke", "Vollbild"},
         {"Anhalten", "Stopp", "Stumm", "Vollbild", "Tonspur", "Adresse des Streams kopieren"}},
        {"en",
         {"Pause", "Stop", "Mute", "Volume", "Fullscreen"},
         {"Pause", "Stop", "Mute", "Fullscreen", "Audio track", "Copy stream address"}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.code);
        // The language is switched before Retranslate, which refreshes the texts from it.
        UseLanguage(c.code);
        window_->Player()->Retranslate();
        std::vector<std::string> strip;
        for (const char* name : {"btnPlayPause", "btnStop", "btnMute", "sldVolume", "btnFullScreen"}) {
            const QWidget* control = window_->Player()->findChild<QWidget*>(name);
            strip.push_back(control->toolTip().toStdString());
            // Each control's accessible name must follow its tooltip in both languages.
            EXPECT_EQ(control->accessibleName(), control->toolTip());
        }
        EXPECT_EQ(strip, c.strip);
        WithContextMenu(Video(), [&](QMenu& menu) { EXPECT_EQ(Entries(menu), c.menu); });
    }
    // The saved catalogue location is put back so that later tests use the program's own.
    translator.SetCatalogueLocation(folder, baseName);
}

} // namespace
} // namespace vistrel
