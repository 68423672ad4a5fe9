// Soak: the player window plays local streams served on 127.0.0.1 and switches to the next
// channel every few seconds for a long time, through the real channel presenter and player, as a
// person clicking entries would. Reports the resident memory, the thread count and the open files
// once the first stream plays and at the end, and whether they grew:
//   soak [seconds, default 600] [seconds between switches, default 2]
// Needs a display (run it under xvfb-run). The streams are served by a child process, so that the
// figures are the program's alone: the test server keeps a record of every request it answers.
#include "ui/MpvPlayerFactory.h"
#include "ui/MpvPlayerWidget.h"
#include "ui/player_test_window.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace vistrel;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kStreams[] = {"red-blue.ts", "hls/index.m3u8"};

long StatusValue(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

long OpenFiles() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

struct Sample {
    long rssKilobytes;
    // What the program's allocations hold at the moment (glibc's heaps and its mmapped blocks);
    // the resident memory also counts freed memory that the allocator keeps for later.
    double heapInUseMiB;
    long threads;
    long openFiles;
};

Sample Take() {
    // A diagnosis: VISTREL_SOAK_TRIM=1 hands freed memory back to the system before each sample.
    if (std::getenv("VISTREL_SOAK_TRIM") != nullptr) {
        const auto before = Clock::now();
        ::malloc_trim(0);
        std::printf("trim took %.2f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    }
    const struct mallinfo2 heap = ::mallinfo2();
    return {StatusValue("VmRSS"), static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024),
            StatusValue("Threads"), OpenFiles()};
}

// A diagnosis: with VISTREL_SOAK_MAPS=<folder> each sample also keeps the memory map with its
// resident sizes, to tell which mappings grow.
void KeepMemoryMap(const char* when) {
    const char* folder = std::getenv("VISTREL_SOAK_MAPS");
    if (folder == nullptr) {
        return;
    }
    // /proc files have no size, so they are read as a stream rather than copied.
    std::ifstream map("/proc/self/smaps");
    std::ofstream(std::filesystem::path(folder) / (std::string(when) + ".smaps")) << map.rdbuf();
}

void Print(const char* when, const Sample& sample) {
    KeepMemoryMap(when);
    std::printf("%s: rss %.1f MiB, heap in use %.1f MiB, threads %ld, open files %ld\n", when,
                static_cast<double>(sample.rssKilobytes) / 1024, sample.heapInUseMiB, sample.threads,
                sample.openFiles);
    std::fflush(stdout);
}

// Starts the server of the streams in a child process, made before this process has any thread;
// the port it listens on. The child ends when this process closes its end of the pipe, or dies.
std::uint16_t ServeStreamsFromChild() {
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        return 0;
    }
    pid_t child = ::fork();
    if (child < 0) {
        return 0;
    }
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        {
            test::LocalHttpServer server;
            test::ServeStreamFolder(server);
            std::uint16_t port = server.Port();
            if (::write(fromChild[1], &port, sizeof port) == sizeof port) {
                char ignored;
                while (::read(toChild[0], &ignored, 1) > 0) {
                }
            }
        }
        std::_Exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    std::uint16_t port = 0;
    if (::read(fromChild[0], &port, sizeof port) != sizeof port) {
        port = 0;
    }
    ::close(fromChild[0]);
    // toChild[1] stays open, without being passed on, for as long as this process lives.
    ::fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
    return port;
}

} // namespace

int main(int argc, char** argv) {
    const std::uint16_t port = ServeStreamsFromChild();
    if (port == 0) {
        std::fprintf(stderr, "the stream server could not be started\n");
        return 2;
    }
    QApplication application(argc, argv);
    // mpv needs the C number format once Qt has set the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
    const long interval = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2;

    test::TempDir home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.Path().string());
    TMpvPlayerFactory factory;
    auto window = std::make_unique<test::TPlayerTestWindow>(factory);
    const int channels = static_cast<int>(std::size(kStreams));
    for (const char* stream : kStreams) {
        window->AddChannel(stream, "http://127.0.0.1:" + std::to_string(port) + "/" + stream);
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the window was never shown: is there a display?\n");
        return 2;
    }
    auto& player = *static_cast<TMpvPlayerWidget*>(window->Player());
    window->ClickChannel(0);
    if (!test::WaitFor([&] { return player.FramesDrawn() > 0; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the first stream did not play\n");
        return 2;
    }
    Print("first picture", Take());
    // A minute of switching first (30 switches at the default pace): the first plays of each kind
    // of stream load decoders, fill the allocator's per-thread heaps and reach the player's working
    // set once for the whole run, which is no growth. The first picture's figures are printed too.
    // Ending on the first channel, where the run ends too.
    long warmUpSwitches = std::max(60L / interval, 2L * channels);
    warmUpSwitches += (channels - warmUpSwitches % channels) % channels;
    for (int warm = 1; warm <= warmUpSwitches; ++warm) {
        QTest::qWait(static_cast<int>(interval * 1000));
        window->ClickChannel(warm % channels);
    }
    QTest::qWait(static_cast<int>(interval * 1000));
    const Sample start = Take();
    Print("start", start);

    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    long switches = 0;
    int row = 0;
    while (Clock::now() < end) {
        // Switching is what is soaked; the time between switches is the point, not a wait for
        // something.
        QTest::qWait(static_cast<int>(interval * 1000));
        row = (row + 1) % channels;
        window->ClickChannel(row);
        ++switches;
        if (switches % 30 == 0) {
            Print(("after " + std::to_string(switches) + " switches").c_str(), Take());
        }
    }
    // Measured at the same point after a switch as the start and on the same stream: the player's
    // threads, files and buffers come and go with each stream, and differ between the streams.
    if (row != 0) {
        QTest::qWait(static_cast<int>(interval * 1000));
        row = 0;
        window->ClickChannel(row);
        ++switches;
    }
    QTest::qWait(static_cast<int>(interval * 1000));
    const Sample last = Take();
    Print("end", last);
    const double growthMiB = static_cast<double>(last.rssKilobytes - start.rssKilobytes) / 1024;
    std::printf("%ld switches in %ld s; rss growth %.1f MiB, heap in use %+.1f MiB, threads %+ld, "
                "open files %+ld\n",
                switches, seconds, growthMiB, last.heapInUseMiB - start.heapInUseMiB,
                last.threads - start.threads, last.openFiles - start.openFiles);
    const bool steady = growthMiB < 10 && last.threads <= start.threads && last.openFiles <= start.openFiles;
    std::printf("%s\n", steady ? "steady" : "GROWING");
    window.reset();
    return steady ? 0 : 1;
}
