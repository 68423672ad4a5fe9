// The player on a display without OpenGL: the picture cannot be drawn, and playing a channel says
// so in the cannot-play box instead of bringing the program down. Needs a display (runs under Xvfb).

#include "player_test_window.h"

#include "ui/MpvPlayerFactory.h"

#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Before the application object exists: Qt reads it when it connects to the display.
const bool withoutOpenGl = [] { return setenv("QT_XCB_GL_INTEGRATION", "none", 1) == 0; }();

TEST(PlayerWithoutOpenGlTest, PlayingAChannelShowsTheCannotPlayBoxWithTheReason) {
    ASSERT_TRUE(withoutOpenGl);
    test::TempDir home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.Path().string());
    test::LocalHttpServer server;
    test::ServeStreamFolder(server);
    TMpvPlayerFactory factory;
    test::TPlayerTestWindow window(factory);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy errors(window.Player(), &TPlayerWidget::MediaError);

    QString details;
    test::TWhileBoxOpen whileOpen([&](QMessageBox& box) { details = box.detailedText(); });
    window.AddChannel("Red Blue", server.Url("/red-blue.ts"));
    window.ClickChannel(0);
    ASSERT_TRUE(test::WaitFor([&] { return whileOpen.Done(); }, 20s));

    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(details.contains("OpenGL")) << details.toStdString();
    EXPECT_EQ(window.CannotPlayShown(), 1);
    EXPECT_EQ(window.Player()->FramesDrawn(), 0);
}

} // namespace
} // namespace vistrel
