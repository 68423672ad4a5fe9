#pragma once

#include "app/Modules.h"
#include "core/Playlist.h"
#include "services/UpdateService.h"
#include "support/TempDir.h"
#include "ui/MainForm.h"
#include "ui/PlayerFactory.h"
#include "ui/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel::test {

// A player that only remembers what it was asked to play.
class TRecordingPlayer : public TPlayerWidget {
public:
    using TPlayerWidget::TPlayerWidget;
    void Play(const std::string& link) override {
        played.push_back(link);
        headers.emplace_back();
    }
    void PlayWithHeaders(const std::string& link, const TStreamHeaders& streamHeaders) override {
        played.push_back(link);
        headers.push_back(streamHeaders);
    }
    void Retranslate() override {}
    std::int64_t FramesDrawn() const override { return 0; }
    void SetSound(int newVolume, bool newMuted) override {
        volume = newVolume;
        muted = newMuted;
        emit SoundChanged(volume, muted);
    }
    std::vector<std::string> played;
    int volume = 100;
    bool muted = false;
    // The headers of each address played, empty for those played without.
    std::vector<TStreamHeaders> headers;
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

// Points the program's update check at the given manifest (by default a closed port on this
// machine), so that a test never reaches the maker's site; nothing a test does replaces a program
// file or ends the process.
inline void KeepUpdateChecksLocal(const std::string& manifestUrl = "http://127.0.0.1:1/update.xml") {
    TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
    options.ManifestUrl = manifestUrl;
    // A folder the user may change, so an offer is made; no program file is there to replace.
    options.ProgramFile = (std::filesystem::temp_directory_path() / "vistrel-test-no-program").string();
    options.StartProgram = [](const std::string&) { return std::error_code(); };
    options.EndProcess = [] {};
    UseUpdateServiceOptions(std::move(options));
}

// The program from module start-up to a shown main window, on a data folder of its own; the
// window and the modules go in the program's order when the fixture goes.
class TProgramFixture {
public:
    explicit TProgramFixture(const std::string& dataHome,
                             const std::string& manifestUrl = "http://127.0.0.1:1/update.xml")
        : dataHome_("XDG_DATA_HOME", dataHome) {
        KeepUpdateChecksLocal(manifestUrl);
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
// modal box opened meanwhile can be looked at and closed. The turns end at the latest when the
// returned timer goes, so that an action never outlives the test whose variables it uses.
[[nodiscard]] inline std::unique_ptr<QTimer> WhenReady(std::function<bool()> action) {
    auto timer = std::make_unique<QTimer>();
    QTimer* turns = timer.get();
    QElapsedTimer clock;
    clock.start();
    turns->setInterval(20);
    QObject::connect(turns, &QTimer::timeout, [turns, clock, action] {
        if (action() || clock.elapsed() > 20000) {
            turns->stop();
        }
    });
    turns->start();
    return timer;
}

} // namespace vistrel::test
