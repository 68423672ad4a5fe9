// The window manager's close request at each moment of the main window's early life, again and
// again: before the picture surface is asked for, while it is being made, as its native window
// appears, and once it has drawn. Each time the program must end normally and write its
// settings. The request goes to the window as an X client message, as a window manager sends it.
// Needs a display (runs under Xvfb).

#include "app/Program.h"
#include "app/ProgramFixture.h"
#include "support/GraphicsDriver.h"
#include "ui/MainForm.h"
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvVideoSurface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <xcb/xcb.h>

namespace vistrel {
namespace {

enum class TCloseMoment {
    // As soon as the window is shown, before anything of it is drawn.
    AtShow,
    // When the picture area is first painted; its surface is asked for then.
    AtFirstPaint,
    // When the surface's native window has just been made, before it is mapped and exposed.
    WhenSurfaceIsMade,
    // When the surface is first exposed; it draws then.
    AtSurfaceExpose,
};

const char* Name(TCloseMoment moment) {
    switch (moment) {
    case TCloseMoment::AtShow:
        return "AtShow";
    case TCloseMoment::AtFirstPaint:
        return "AtFirstPaint";
    case TCloseMoment::WhenSurfaceIsMade:
        return "WhenSurfaceIsMade";
    case TCloseMoment::AtSurfaceExpose:
        return "AtSurfaceExpose";
    }
    return "";
}

void PrintTo(TCloseMoment moment, std::ostream* out) {
    *out << Name(moment);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW in a WM_PROTOCOLS
// client message to the client that made the window. It goes out on the program's own connection
// with its next requests, so the server handles it in their order.
void SendCloseRequest(QWindow& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "the tests need an X display";
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
}

// Watches every event of the program and sends the close request to the main window when the
// chosen moment comes.
class TCloser : public QObject {
public:
    explicit TCloser(TCloseMoment moment) : moment_(moment) { qApp->installEventFilter(this); }
    ~TCloser() override { qApp->removeEventFilter(this); }

    bool Sent() const { return sent_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (sent_) {
            return false;
        }
        if (auto* window = qobject_cast<TMainForm*>(watched);
            window != nullptr && event->type() == QEvent::Show) {
            mainWindow_ = window;
        }
        if (mainWindow_ != nullptr && IsTheMoment(watched, event)) {
            sent_ = true;
            SendCloseRequest(*mainWindow_->windowHandle());
        }
        return false;
    }

private:
    bool IsTheMoment(QObject* watched, QEvent* event) const {
        switch (moment_) {
        case TCloseMoment::AtShow:
            return watched == mainWindow_ && event->type() == QEvent::Show;
        case TCloseMoment::AtFirstPaint:
            return watched->objectName() == "PlayerVideo" && event->type() == QEvent::Paint;
        case TCloseMoment::WhenSurfaceIsMade:
            return qobject_cast<TMpvVideoSurface*>(watched) != nullptr &&
                   event->type() == QEvent::PlatformSurface &&
                   static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                       QPlatformSurfaceEvent::SurfaceCreated;
        case TCloseMoment::AtSurfaceExpose:
            return qobject_cast<TMpvVideoSurface*>(watched) != nullptr && event->type() == QEvent::Expose;
        }
        return false;
    }

    TCloseMoment moment_;
    QPointer<TMainForm> mainWindow_;
    bool sent_ = false;
};

class WindowCloseTest : public testing::TestWithParam<TCloseMoment> {};

TEST_P(WindowCloseTest, TheProgramEndsNormallyAndWritesItsSettingsEveryTime) {
    constexpr int kRuns = 6;
    test::KeepUpdateChecksLocal();
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test::TempDir home;
        test::ScopedEnv dataHome("XDG_DATA_HOME", home.Path().string());
        TCloser closer(GetParam());
        // Should the moment never come, the window is closed anyway so that the run ends.
        auto fallback = test::WhenReady([&closer, started = QElapsedTimer()]() mutable {
            if (!started.isValid()) {
                started.start();
            }
            if (started.elapsed() < 15000) {
                return false;
            }
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<TMainForm*>(widget) != nullptr) {
                    widget->close();
                }
            }
            return true;
        });

        TMpvPlayerFactory player;
        EXPECT_EQ(RunProgram(player), 0);
        test::KeepGraphicsDriverLoaded();

        ASSERT_TRUE(closer.Sent()) << "the moment " << Name(GetParam()) << " never came";
        EXPECT_TRUE(std::filesystem::exists(home / "Vistrel" / "TSettings.xml"));
    }
}

INSTANTIATE_TEST_SUITE_P(EachMoment, WindowCloseTest,
                         testing::Values(TCloseMoment::AtShow, TCloseMoment::AtFirstPaint,
                                         TCloseMoment::WhenSurfaceIsMade, TCloseMoment::AtSurfaceExpose),
                         [](const testing::TestParamInfo<TCloseMoment>& param) { return Name(param.param); });

} // namespace
} // namespace vistrel
