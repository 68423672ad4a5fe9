// Loading the channel directory against pugixml's bare parse of the same two files. The load
// (parse, walk, channel objects, flag icons, sort) should take at most 1.5 times the bare parse.

#include "../tools/DirectoryGenerator.h"
#include "BenchFolder.h"
#include "core/ChannelManager.h"
#include "core/DirectoryScanner.h"
#include "core/XmlReader.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

#ifdef __GLIBC__
// glibc hands the freed memory of one iteration back to the system and faults it in again in the
// next, which costs the bare parse more than half of its time and makes the two sides hard to
// compare. Keep freed memory in the process, so both sides measure their own work only.
const bool kSteadyHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    return true;
}();
#endif

// A generated directory in a temporary folder, removed when the benchmark program ends.
class GeneratedDirectory {
public:
    explicit GeneratedDirectory(int channels) : root_(folder_.Path()) {
        std::filesystem::create_directory(root_ / "data");
        vistrel::tools::DirectoryShape shape;
        shape.channels = channels;
        vistrel::tools::WriteSyntheticDirectory(ProgramFolder(), shape);
    }

    std::string ProgramFolder() const { return root_.string() + "/"; }
    // Holds no custom.xml or favorites.xml, as on a first start.
    std::string DataFolder() const { return (root_ / "data").string() + "/"; }

private:
    vistrel::bench::TBenchFolder folder_;
    std::filesystem::path root_;
};

const GeneratedDirectory& DirectoryOf(int channels) {
    static std::map<int, std::unique_ptr<GeneratedDirectory>> directories;
    auto& directory = directories[channels];
    if (!directory) {
        directory = std::make_unique<GeneratedDirectory>(channels);
    }
    return *directory;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The load as the program does it at start; the teardown at exit is timed apart.
void BM_DirectoryLoad(benchmark::State& state) {
    const GeneratedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    std::string dataFolder = directory.DataFolder();
    for (auto _ : state) {
        auto manager = std::make_unique<vistrel::TChannelManager>(directory.ProgramFolder(),
                                                                  [&dataFolder] { return dataFolder; });
        benchmark::DoNotOptimize(manager->CountryCount());
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}

void BM_DirectoryTeardown(benchmark::State& state) {
    const GeneratedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    std::string dataFolder = directory.DataFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<vistrel::TChannelManager>(directory.ProgramFolder(),
                                                                  [&dataFolder] { return dataFolder; });
        state.ResumeTiming();
        manager.reset();
    }
}

// The parse alone as the load does it (file reading, encoding detection, pugixml options): shows
// how much of the load is the parse and how much the building of the directory.
void BM_ParseAsLoaded(benchmark::State& state) {
    const GeneratedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    std::string countries = directory.ProgramFolder() + "countries.xml";
    std::string categories = directory.ProgramFolder() + "categories.xml";
    for (auto _ : state) {
        pugi::xml_document countriesDocument;
        pugi::xml_document categoriesDocument;
        bool parsed = vistrel::LoadXmlFile(countries, countriesDocument) &&
                      vistrel::LoadXmlFile(categories, categoriesDocument);
        benchmark::DoNotOptimize(parsed);
    }
}

void BM_BareParse(benchmark::State& state) {
    const GeneratedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    std::string countries = directory.ProgramFolder() + "countries.xml";
    std::string categories = directory.ProgramFolder() + "categories.xml";
    for (auto _ : state) {
        pugi::xml_document countriesDocument;
        pugi::xml_document categoriesDocument;
        bool parsed = countriesDocument.load_file(countries.c_str()) &&
                      categoriesDocument.load_file(categories.c_str());
        benchmark::DoNotOptimize(parsed);
    }
}

// The one-pass reading alone, on the two files already in memory: what the load spends on reading
// the XML when it takes its quick path.
void BM_ScanInMemory(benchmark::State& state) {
    const GeneratedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    std::string countries = ReadBytes(directory.ProgramFolder() + "countries.xml");
    std::string categories = ReadBytes(directory.ProgramFolder() + "categories.xml");
    for (auto _ : state) {
        std::vector<std::unique_ptr<vistrel::TCountry>> countryLists;
        std::vector<std::unique_ptr<vistrel::TCategory>> categoryLists;
        bool done = vistrel::ScanCountriesFile(countries, countryLists) == vistrel::ScanResult::Done &&
                    vistrel::ScanCategoriesFile(categories, categoryLists) == vistrel::ScanResult::Done;
        if (!done) {
            state.SkipWithError("the generated files did not take the quick path");
            break;
        }
        benchmark::DoNotOptimize(countryLists.data());
        state.PauseTiming();
        countryLists.clear();
        categoryLists.clear();
        state.ResumeTiming();
    }
}

#define DIRECTORY_SIZES                                                                                      \
    Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)

BENCHMARK(BM_DirectoryLoad)->DIRECTORY_SIZES;
BENCHMARK(BM_BareParse)->DIRECTORY_SIZES;
BENCHMARK(BM_ParseAsLoaded)->DIRECTORY_SIZES;
BENCHMARK(BM_DirectoryTeardown)->DIRECTORY_SIZES;
BENCHMARK(BM_ScanInMemory)->DIRECTORY_SIZES;

} // namespace
