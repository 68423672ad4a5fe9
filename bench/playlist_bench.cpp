// Reading an M3U playlist against a plain line split of the same bytes (memchr for '\n'): the
// reading should take at most 3 times the split. Also the memory a read playlist holds beyond the
// size of its file, which should stay under 80 bytes per entry.

#include "core/M3uReader.h"
#include "platform/BulkMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

#ifdef __GLIBC__
// Freed memory stays in the process between iterations, so that neither side pays for the
// system's handing pages back and forth (see directory_bench.cpp).
const bool kSteadyHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    return true;
}();
#endif

// A playlist like the public collections and providers' lists: about 150 bytes of #EXTINF with
// id, name, logo and group, the address on its own line, a few entries with headers or two groups.
std::string GeneratePlaylist(int entries) {
    static const char* const kGroups[] = {"News",  "Sports",    "Movies",      "Kids",
                                          "Music", "Series",    "Documentary", "Entertainment",
                                          "Local", "Religious", "Shop",        "Weather"};
    std::string out = "#EXTM3U x-tvg-url=\"https://guide.example.org/epg.xml.gz\"\n";
    out.reserve(static_cast<std::size_t>(entries) * 230);
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < entries; ++i) {
        std::string number = std::to_string(i);
        std::string name = "Channel " + number + " HD";
        std::string group = kGroups[(i / 50 + next() % 3) % 12];
        if (i % 40 == 0) {
            group += ";Favourites";
        }
        out += "#EXTINF:-1 tvg-id=\"Channel" + number + ".example\" tvg-name=\"" + name +
               "\" tvg-logo=\"https://logos.example-cdn.net/images/channel" + number +
               "-logo.png\" group-title=\"" + group + "\"," + name + " (1080p)\n";
        if (i % 20 == 0) {
            out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64) Player/1.0\n";
            out += "#EXTVLCOPT:http-referrer=https://www.example.org/\n";
        }
        out += "https://stream" + std::to_string(next() % 10) + ".example-cdn.net/live/channel" + number +
               "/index.m3u8\n";
    }
    return out;
}

const std::string& PlaylistOf(int entries) {
    static std::map<int, std::string> playlists;
    std::string& bytes = playlists[entries];
    if (bytes.empty()) {
        bytes = GeneratePlaylist(entries);
    }
    return bytes;
}

// The plain split: every line found with memchr and touched once.
std::size_t SplitLines(const std::string& bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    std::size_t total = 0;
    while (p < end) {
        const char* newline =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = newline != nullptr ? newline : end;
        std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        benchmark::DoNotOptimize(line.data());
        total += line.size();
        p = lineEnd + 1;
    }
    return total;
}

void BM_MemchrLineSplit(benchmark::State& state) {
    const std::string& bytes = PlaylistOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SplitLines(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadM3u(benchmark::State& state) {
    const std::string& bytes = PlaylistOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<vistrel::TPlaylist> playlist = vistrel::ReadM3u(bytes, "Generated", "");
        benchmark::DoNotOptimize(playlist.get());
        state.PauseTiming();
        playlist.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The processor time of this thread, which other programs on a busy machine do not add to.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock>;
    static time_point now() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(duration(static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec));
    }
};

// Both in turn in every iteration, so that the ratio compares them under the same load of the
// machine. The second argument is the vector level of the reading (0 the baseline of every x86-64
// processor, 1 AVX2, 2 AVX-512; a level the processor lacks reads at the widest it has).
void BM_ReadToSplitRatio(benchmark::State& state) {
    using Clock = ThreadClock;
    const std::string& bytes = PlaylistOf(static_cast<int>(state.range(0)));
    const auto level = static_cast<vistrel::TVectorLevel>(state.range(1));
    Clock::duration reading{};
    Clock::duration splitting{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(SplitLines(bytes));
        Clock::time_point split = Clock::now();
        std::unique_ptr<vistrel::TPlaylist> playlist = vistrel::ReadM3u(bytes, "Generated", "", level);
        Clock::time_point read = Clock::now();
        benchmark::DoNotOptimize(playlist.get());
        playlist.reset();
        splitting += split - start;
        reading += read - split;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(reading).count() / std::chrono::duration<double>(splitting).count();
}

// The least that any reader keeping its own copy of the texts does beyond the split: every line
// found, and the bytes copied once into storage of its own. Its ratio to the split is the floor of
// the reading's ratio, set by the memory traffic alone.
void BM_SplitAndCopyToSplitRatio(benchmark::State& state) {
    using Clock = ThreadClock;
    const std::string& bytes = PlaylistOf(static_cast<int>(state.range(0)));
    // Storage whose pages are already in place, as the reader's storage is after its first run:
    // the copy is the measure, not the system's handing out of pages.
    auto copy = std::make_unique<char[]>(bytes.size());
    Clock::duration copying{};
    Clock::duration splitting{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(SplitLines(bytes));
        Clock::time_point split = Clock::now();
        benchmark::DoNotOptimize(SplitLines(bytes));
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        Clock::time_point copied = Clock::now();
        splitting += split - start;
        copying += copied - split;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(copying).count() / std::chrono::duration<double>(splitting).count();
}

#ifdef __GLIBC__
// The allocator's figures, and large blocks that the playlist takes straight from the system.
std::size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + vistrel::platform::BulkBytesFromSystem();
}

// What a read playlist keeps on the heap, allocator overhead included, beyond its file's size.
void BM_HeldMemory(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& bytes = PlaylistOf(entries);
    double held = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        std::unique_ptr<vistrel::TPlaylist> playlist = vistrel::ReadM3u(bytes, "Generated", "");
        std::size_t after = HeapInUse();
        benchmark::DoNotOptimize(playlist.get());
        held = static_cast<double>(after) - static_cast<double>(before);
    }
    state.counters["file_bytes_per_entry"] = static_cast<double>(bytes.size()) / entries;
    state.counters["held_bytes_per_entry"] = held / entries;
    state.counters["above_file_per_entry"] = (held - static_cast<double>(bytes.size())) / entries;
}
BENCHMARK(BM_HeldMemory)->Arg(10000)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

#define PLAYLIST_SIZES                                                                                       \
    Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)

BENCHMARK(BM_MemchrLineSplit)->PLAYLIST_SIZES;
BENCHMARK(BM_ReadM3u)->PLAYLIST_SIZES;
BENCHMARK(BM_ReadToSplitRatio)
    ->Args({10000, 2})
    ->Args({200000, 2})
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SplitAndCopyToSplitRatio)->PLAYLIST_SIZES;

} // namespace
