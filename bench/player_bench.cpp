// Click to first drawn picture in the window, for a local MPEG-TS stream and a local HLS playlist
// served over HTTP on 127.0.0.1, beside the whole run of the bare mpv command line
// (mpv --vo=null --ao=null --frames=1 URL) on the same addresses in the same run; and the
// memory of the program while it plays. The window's player is already loaded when the entry is
// clicked, as in the program. Needs a display: run it under xvfb-run, with the mpv program
// installed for the baseline.
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvPlayerWidget.h"
#include "ui/player_test_window.h"

#include <QApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <chrono>
#include <clocale>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

using namespace vistrel;

namespace {

using Clock = std::chrono::steady_clock;

struct TStream {
    const char* path;
};
const TStream kStreams[] = {{"red-blue.ts"}, {"hls/index.m3u8"}};

long StatusKilobytes(const std::string& field);

// One window with its player and one entry per stream, served for the whole run.
struct TBench {
    TBench() : dataHome("XDG_DATA_HOME", home.Path().string()) {
        test::ServeStreamFolder(server);
        window = std::make_unique<test::TPlayerTestWindow>(factory);
        for (const TStream& stream : kStreams) {
            window->AddChannel(stream.path, server.Url(std::string("/") + stream.path));
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            throw std::runtime_error("the window was never shown: is there a display?");
        }
        QObject::connect(window->Player(), &TPlayerWidget::FirstFrame,
                         [this] { firstFrameAt = Clock::now(); });
        idleKilobytes = StatusKilobytes("VmRSS");
    }

    // Clicks the entry; the time until the player reports the entry's first drawn picture.
    std::chrono::duration<double> ClickToFirstPicture(int row) {
        firstFrameAt.reset();
        QEventLoop loop;
        QMetaObject::Connection done =
            QObject::connect(window->Player(), &TPlayerWidget::FirstFrame, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const Clock::time_point clicked = Clock::now();
        window->ClickChannel(row);
        if (!firstFrameAt) {
            loop.exec();
        }
        QObject::disconnect(done);
        if (!firstFrameAt) {
            return std::chrono::duration<double>(-1);
        }
        return *firstFrameAt - clicked;
    }

    test::TempDir home;
    test::ScopedEnv dataHome;
    test::LocalHttpServer server;
    TMpvPlayerFactory factory;
    std::unique_ptr<test::TPlayerTestWindow> window;
    std::optional<Clock::time_point> firstFrameAt;
    long idleKilobytes = 0;
};

std::unique_ptr<TBench> TheBench;

TBench& Bench() {
    if (!TheBench) {
        TheBench = std::make_unique<TBench>();
    }
    return *TheBench;
}

long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// The program's memory with the window shown and its player loaded but idle, and while the window
// plays the stream (after 10 seconds of pictures). Runs first, before the many loads of the other
// benchmarks; the figures include the local server that sends the streams.
void BM_MemoryWhilePlaying(benchmark::State& state) {
    TBench& bench = Bench();
    const int row = static_cast<int>(state.range(0));
    state.SetLabel(kStreams[row].path);
    auto& player = *static_cast<TMpvPlayerWidget*>(bench.window->Player());
    for (auto _ : state) {
        if (bench.ClickToFirstPicture(row).count() < 0 ||
            !test::WaitFor([&] { return player.FramesDrawn() >= 250; }, std::chrono::seconds(120))) {
            state.SkipWithError("the stream did not play");
            return;
        }
    }
    state.counters["rss_idle_MiB"] = static_cast<double>(bench.idleKilobytes) / 1024;
    state.counters["rss_playing_MiB"] = static_cast<double>(StatusKilobytes("VmRSS")) / 1024;
    state.counters["peak_rss_MiB"] = static_cast<double>(StatusKilobytes("VmHWM")) / 1024;
}
BENCHMARK(BM_MemoryWhilePlaying)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowClickToFirstPicture(benchmark::State& state) {
    TBench& bench = Bench();
    const int row = static_cast<int>(state.range(0));
    state.SetLabel(kStreams[row].path);
    for (auto _ : state) {
        const std::chrono::duration<double> elapsed = bench.ClickToFirstPicture(row);
        if (elapsed.count() < 0) {
            state.SkipWithError("no picture within a minute");
            return;
        }
        state.SetIterationTime(elapsed.count());
    }
}
BENCHMARK(BM_WindowClickToFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole run of the bare mpv program: start, open, first picture, exit.
void BM_BareMpvFirstPicture(benchmark::State& state) {
    TBench& bench = Bench();
    const int row = static_cast<int>(state.range(0));
    state.SetLabel(kStreams[row].path);
    std::string url = bench.server.Url(std::string("/") + kStreams[row].path);
    std::string program = "mpv";
    std::string videoOutput = "--vo=null";
    std::string audioOutput = "--ao=null";
    std::string frames = "--frames=1";
    char* argv[] = {program.data(), videoOutput.data(), audioOutput.data(),
                    frames.data(),  url.data(),         nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const Clock::time_point started = Clock::now();
        const int spawned = posix_spawnp(&child, "mpv", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the mpv program did not run (Debian package mpv)");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
}
BENCHMARK(BM_BareMpvFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

// The window lives in a QApplication that outlives it; mpv needs the C number format once Qt has
// set the user's locale.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheBench.reset();
    return 0;
}
