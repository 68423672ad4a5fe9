// The guide's import of a large XMLTV file against libxml2's own streaming parse of the same file
// (xmllint --stream --noout), its peak memory, now/next answers from the cache and the database,
// and the channels' logo addresses as the painted rows of the channel bar ask for them.
// VISTREL_GUIDE_BENCH_CHANNELS sets the channel count (2,000 by default: about 150 MB).

#include "BenchFolder.h"

#include "guide/GuideDatabase.h"
#include "guide/GuideImport.h"
#include "guide/GuideLogoCache.h"
#include "guide/GuideNowNextCache.h"
#include "guide/GuideReader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

constexpr int kDays = 7;
constexpr int kProgrammeMinutes = 45;

// Any value that atoi reads as zero, negative or not a number falls back to 2,000 channels; "abc"
// gives 0 and so 2,000.
int ChannelCount() {
    const char* value = std::getenv("VISTREL_GUIDE_BENCH_CHANNELS");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 2000;
}

// Formats whole seconds as XMLTV's UTC time with a fixed +0000 offset; gmtime_r is the reentrant
// POSIX form, so no static buffer is shared; 0 gives "19700101000000 +0000".
std::string XmltvTime(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// The generated guide, made once per run: channels with two names and a logo, then each channel's
// programmes of seven days from today's start, with a title, a sub-title and a description.
struct TGuideFiles {
    // Owns the folder that holds both guide files and the database that the import benchmarks
    // write.
    bench::TBenchFolder Folder;
    std::string Plain;
    std::string Compressed;
    // The uncompressed size, summed block by block in flush; both imports and the xmllint run
    // report it as their bytes processed, even the gzip import.
    std::int64_t PlainBytes = 0;
    // Midnight UTC of the day the files were made; the reading benchmarks derive their query time
    // from it.
    std::int64_t Start = 0;
    int Channels = 0;

    TGuideFiles() {
        Channels = ChannelCount();
        Plain = (Folder.Path() / "guide.xml").string();
        Compressed = Plain + ".gz";
        const std::int64_t now = std::time(nullptr);
        // Truncates to the start of the UTC day; for example, 90000 becomes 86400.
        Start = now - now % 86400;
        std::ofstream out(Plain, std::ios::binary);
        // Opened for writing at compression level 6; the same blocks go to both files, so both
        // hold identical XML.
        gzFile packed = gzopen(Compressed.c_str(), "wb6");
        std::string block;
        // Writes the block to both files only past 1 MiB or when forced, so memory stays near 1
        // MiB however many channels there are; the final call must force the write, or the tail
        // would be lost.
        auto flush = [&](bool force) {
            if (force || block.size() > (1 << 20)) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                gzwrite(packed, block.data(), static_cast<unsigned>(block.size()));
                PlainBytes += static_cast<std::int64_t>(block.size());
                block.clear();
            }
        };
        block += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n";
        for (int c = 0; c < Channels; ++c) {
            const std::string id = "channel" + std::to_string(c) + ".example";
            block += "  <channel id=\"" + id + "\">\n    <display-name lang=\"en\">Channel " +
                     std::to_string(c) + " HD</display-name>\n    <display-name lang=\"de\">Kanal " +
                     std::to_string(c) + "</display-name>\n    <icon src=\"http://logos.example/" +
                     std::to_string(c) + ".png\"/>\n  </channel>\n";
        }
        for (int c = 0; c < Channels; ++c) {
            const std::string id = "channel" + std::to_string(c) + ".example";
            // Steps of 2,700 s over 604,800 s give exactly 224 programmes per channel, which is
            // 448,000 for the default 2,000 channels.
            for (std::int64_t t = Start; t < Start + kDays * 86400; t += kProgrammeMinutes * 60) {
                // The title and sub-title vary with t % 9973 and t % 97, and the description
                // carries an &amp; entity that the parser has to decode.
                block +=
                    "  <programme start=\"" + XmltvTime(t) + "\" stop=\"" +
                    XmltvTime(t + kProgrammeMinutes * 60) + "\" channel=\"" + id +
                    "\">\n    <title lang=\"en\">Programme " + std::to_string(t % 9973) + " on " +
                    std::to_string(c) + "</title>\n    <sub-title lang=\"en\">Episode " +
                    std::to_string(t % 97) +
                    "</sub-title>\n    <desc lang=\"en\">A description of what happens in this programme, "
                    "with a few details &amp; names of the people in it.</desc>\n"
                    "    <category lang=\"en\">Magazine</category>\n  </programme>\n";
                flush(false);
            }
        }
        block += "</tv>\n";
        flush(true);
        // Closing writes the gzip trailer; without it the .gz file would not be complete when the
        // gzip import reads it.
        gzclose(packed);
    }
};

// Built on the first call and shared by every benchmark in the run; each benchmark calls it before
// its timed loop, so the generation is never timed.
TGuideFiles& Files() {
    static TGuideFiles files;
    return files;
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Finds the first line that starts with the field (rfind at position 0 is a prefix test), and atol
// reads the number after it, skipping spaces and stopping at " kB"; it returns 0 when the field is
// absent.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::string(field).size());
        }
    }
    return 0;
}

void BM_XmllintStream(benchmark::State& state) {
    TGuideFiles& files = Files();
    // The path is single-quoted for the shell; the exit status of std::system is nonzero when
    // xmllint is missing as well as when it fails.
    const std::string command = "xmllint --stream --noout '" + files.Plain + "'";
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("xmllint failed (Debian package libxml2-utils)");
            return;
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - begin));
    }
    state.SetBytesProcessed(state.iterations() * files.PlainBytes);
}
BENCHMARK(BM_XmllintStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Each iteration first deletes the database and its -wal and -shm files, so every import starts
// from an empty database; only the import itself is timed.
void Import(benchmark::State& state, bool compressed) {
    TGuideFiles& files = Files();
    const std::string database = (files.Folder.Path() / "guide.sqlite").string();
    std::int64_t programmes = 0;
    double peakAboveIdle = 0;
    double checkpointMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::remove((database + suffix).c_str());
        }
        // The peak resident size counts from here.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const long idle = StatusKilobytes("VmRSS:");
        state.ResumeTiming();
        // Opening the connection lies inside the timed part.
        TGuideDatabase connection(database);
        TGuideImportOptions options;
        options.Language = "en";
        const TGuideImportResult result =
            ImportGuideFile(connection, "bench", compressed ? files.Compressed : files.Plain, options);
        // Any status other than Complete ends the benchmark, with the import's error text as the
        // message.
        if (result.Status != TGuideImportStatus::Complete) {
            state.SkipWithError(result.Error.c_str());
            return;
        }
        programmes = result.Programmes;
        // Folding the log into the file follows the import (the guide is readable before it);
        // measured on its own.
        state.PauseTiming();
        const auto checkpointStart = std::chrono::steady_clock::now();
        CheckpointGuide(connection);
        checkpointMs = Seconds(std::chrono::steady_clock::now() - checkpointStart) * 1000;
        // Taken after the checkpoint, so the peak covers both the import and the checkpoint, in
        // MiB above the idle size.
        peakAboveIdle = static_cast<double>(StatusKilobytes("VmHWM:") - idle) / 1024.0;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.PlainBytes);
    // The counters hold the figures of the last iteration; with Iterations(1) that is the only
    // one.
    state.counters["programmes"] = static_cast<double>(programmes);
    state.counters["peak_MB_above_idle"] = peakAboveIdle;
    state.counters["checkpoint_ms"] = checkpointMs;
    state.counters["file_MB"] = static_cast<double>(files.PlainBytes) / (1 << 20);
}

void BM_ImportPlain(benchmark::State& state) {
    Import(state, false);
}
// Wall-clock time, so that time spent waiting on the disk is counted as well.
BENCHMARK(BM_ImportPlain)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportGzip(benchmark::State& state) {
    Import(state, true);
}
// Registered after the plain import and therefore run after it, so its database is the one that
// TReading opens.
BENCHMARK(BM_ImportGzip)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A reader on the database the imports left behind (the gzip import ran last).
struct TReading {
    TGuideReader Reader{(Files().Folder.Path() / "guide.sqlite").string()};
    std::vector<TGuideChannelId> Channels;
    // Three days and 1,234 s after Start; with 32 programmes of 2,700 s per day, this falls inside
    // programme 96 of each channel, 1,234 s after it begins.
    std::int64_t Time = Files().Start + 3 * 86400 + 1234;

    TReading() {
        // Samples channels at a step of max(1, Channels / 64); with 2,000 channels the step is 31,
        // giving 0, 31, … 1984, which is 65 channels; any id the reader cannot find is skipped.
        for (int c = 0; c < Files().Channels; c += std::max(1, Files().Channels / 64)) {
            if (auto id = Reader.FindChannel("channel" + std::to_string(c) + ".example", "")) {
                Channels.push_back(*id);
            }
        }
    }
};

TReading& Reading() {
    static TReading reading;
    return reading;
}

void BM_NowNextFromCache(benchmark::State& state) {
    TReading& reading = Reading();
    TGuideNowNextCache cache(reading.Reader);
    // The call before the loop fills the cache, so the loop measures only answers that are already
    // held; at(0) throws if no channel was found.
    const TGuideChannelId channel = reading.Channels.at(0);
    cache.NowNext(channel, reading.Time);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.NowNext(channel, reading.Time));
    }
}
BENCHMARK(BM_NowNextFromCache)->Unit(benchmark::kMicrosecond);

void BM_NowNextFromDatabase(benchmark::State& state) {
    TReading& reading = Reading();
    size_t at = 0;
    for (auto _ : state) {
        // Goes round the sampled channels in turn, asking the reader directly each time.
        benchmark::DoNotOptimize(reading.Reader.NowNext(reading.Channels[at], reading.Time));
        at = (at + 1) % reading.Channels.size();
    }
}
BENCHMARK(BM_NowNextFromDatabase)->Unit(benchmark::kMicrosecond);

// The tooltips of 30 visible entries, asked of a cache that holds none of them yet.
void BM_ThirtyTooltips(benchmark::State& state) {
    TReading& reading = Reading();
    for (auto _ : state) {
        // A new cache in every iteration, so each ask misses; with at least 30 sampled channels
        // all 30 are distinct, and with fewer the later asks repeat channels.
        TGuideNowNextCache cache(reading.Reader);
        for (size_t i = 0; i < 30; ++i) {
            benchmark::DoNotOptimize(
                cache.NowNext(reading.Channels[i % reading.Channels.size()], reading.Time));
        }
    }
}
BENCHMARK(BM_ThirtyTooltips)->Unit(benchmark::kMicrosecond);

// A painted row whose logo address is held already.
void BM_LogoFromCache(benchmark::State& state) {
    TGuideLogoCache cache(Reading().Reader);
    const std::string name = "Channel 7 HD";
    // Holds the address before the loop, so the loop measures only hits for a name given without
    // an id.
    cache.Logo(std::nullopt, name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Logo(std::nullopt, name));
    }
}
BENCHMARK(BM_LogoFromCache)->Unit(benchmark::kMicrosecond);

// A screen of 40 rows scrolled into view, directory channels matched by name (an unknown tvg-id
// first, the slowest path), none of them held yet.
void BM_ScreenOfLogosByName(benchmark::State& state) {
    TReading& reading = Reading();
    std::vector<std::string> names;
    for (int c = 0; c < 40; ++c) {
        // c * 37 spreads the rows over the guide; with 2,000 channels, c = 1 gives 37, and c = 39
        // gives 1443 % 2000 = 1443.
        names.push_back("channel " + std::to_string(c * 37 % Files().Channels) + " hd");
    }
    const std::optional<std::string> unknownId = std::string("not.in.the.guide");
    for (auto _ : state) {
        // A fresh cache for each screen, so all 40 lookups are misses.
        TGuideLogoCache cache(reading.Reader);
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(cache.Logo(unknownId, name));
        }
    }
}
BENCHMARK(BM_ScreenOfLogosByName)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vistrel
