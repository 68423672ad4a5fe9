#pragma once

#include "app/Modules.h"
#include "support/TempDir.h"
#include "ui/MainForm.h"
#include "ui/PlayerFactory.h"
#include "ui/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel::test {

// A player that only remembers what it was asked to play.
class TRecordingPlayer : public TPlayerWidget {
public:
    using TPlayerWidget::TPlayerWidget;
    void Play(const std::string& link) override { played.push_back(link); }
    void Retranslate() override {}
    std::int64_t FramesDrawn() const override { return 0; }
    std::vector<std::string> played;
};

class TRecordingPlayerFactory : public IPlayerFactory {
public:
    void TestPlayer() override {}
    TPlayerWidget* CreatePlayer(QWidget* parent) override {
        player = new TRecordingPlayer(parent);
        return player;
    }
    TRecordingPlayer* player = nullptr;
};

// The program from module start-up to a shown main window, on a data folder of its own; the
// window and the modules go in the program's order when the fixture goes.
class TProgramFixture {
public:
    explicit TProgramFixture(const std::string& dataHome) : dataHome_("XDG_DATA_HOME", dataHome) {
        modules_.StartUp();
        window = std::make_unique<TMainForm>(players);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    ~TProgramFixture() {
        window.reset();
        modules_.ShutDown();
    }

    TRecordingPlayerFactory players;
    std::unique_ptr<TMainForm> window;

private:
    ScopedEnv dataHome_;
    TModules modules_;
};

// Runs the action on the next turns of the event loop until it returns true (bounded), so a
// modal box opened meanwhile can be looked at and closed.
inline void WhenReady(std::function<bool()> action) {
    // Owned by the application, so a timer still pending when a test ends is freed with it.
    auto* timer = new QTimer(qApp);
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        if (action() || clock.elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace vistrel::test
