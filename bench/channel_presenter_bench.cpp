// What the channel presenter costs per fill and per search keystroke on large directories, with
// a view that only counts what it is handed.
#include "../tools/DirectoryGenerator.h"
#include "BenchFolder.h"
#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "presenters/ChannelPresenter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace vistrel;

// Builds nothing and only counts: each call that would show one entry adds one to entries, and
// each call that makes a group returns a new handle; every other call does nothing.
class TCountingView : public IChannelView {
public:
    TChannelGroup AddIconGroup(const std::string&, const TIconImage&, bool) override { return Group(); }
    TChannelGroup AddGroup(const std::string&) override { return Group(); }
    void AddChannelLink(TChannelGroup, const std::string&, TChannel&) override { ++entries; }
    void AddCustomChannelLink(const std::string&, TChannel&) override { ++entries; }
    void Play(const std::string&) override {}
    void PlayWithHeaders(const std::string&, const TStreamHeaders&) override {}
    TChannelGroup AddPlaylistGroup(const std::string&, const std::string&) override { return Group(); }
    void ClearChannelGroups() override {}
    void ShowInformation(const std::string&) override {}
    void AddFavoriteLink(const std::string&, TChannel&) override { ++entries; }
    void Retranslate() override {}
    TChannelGroup AddCategoryGroup(const std::string&, TCategory&) override { return Group(); }
    void AddCategoryChannelLink(TChannelGroup, const std::string&, TChannel&) override { ++entries; }
    TChannelGroup AddSearchGroup(const std::string&) override { return Group(); }
    // Search results arrive as one list, so they are counted by its size rather than one call per
    // entry.
    void ShowSearchResults(const std::string&, TSearchResults channels, TEntryCaption) override {
        entries += static_cast<long>(channels->size());
    }
    std::string GetMediaSource() override { return {}; }
    void SetLanguage(const std::string&) override {}
    void SetGroupByCaption(bool) override {}
    void SetMediaSource(const std::string&) override {}
    void ShowCannotPlay() override {}
    void ShowSelectableInformation(const std::string&) override {}
    void SetRightToLeft(bool) override {}

    long groups = 0;
    long entries = 0;

private:
    // Pre-increment numbers the handles 1, 2, 3…, so no two groups share a handle and 0 is never
    // handed out.
    TChannelGroup Group() { return TChannelGroup(static_cast<std::size_t>(++groups)); }
};

// A generated directory with its presenter, made once per size.
class TLoadedDirectory {
public:
    // The steps run in order: XDG_DATA_HOME points into the temporary root, the directory files
    // are written, then the settings, the manager and the presenter are made, each from the ones
    // before it.
    explicit TLoadedDirectory(int channels) : root_(folder_.Path()) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        tools::DirectoryShape shape;
        shape.channels = channels;
        tools::WriteSyntheticDirectory(root_.string() + "/", shape);
        settings_ = std::make_unique<TSettings>();
        // The callback captures this and reads settings_ at each call, so it must not outlive this
        // object.
        manager_ = std::make_unique<TChannelManager>(root_.string() + "/",
                                                     [this] { return settings_->DataFolder(); });
        presenter = std::make_unique<TChannelPresenter>(view, *manager_, *settings_, nullptr);
        presenter->Initialize();
    }
    // Members are destroyed in reverse declaration order, which would destroy manager_ and
    // settings_ before presenter; resetting presenter first keeps both alive while it is
    // destroyed.
    ~TLoadedDirectory() { presenter.reset(); }

    TCountingView view;
    std::unique_ptr<TChannelPresenter> presenter;

private:
    bench::TBenchFolder folder_;
    std::filesystem::path root_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TChannelManager> manager_;
};

// One directory per size lives in a static map for the whole program. Generation and Initialize
// happen here, before each benchmark's timing loop, and later benchmarks of the same size reuse
// the same presenter and view.
TLoadedDirectory& DirectoryOf(int channels) {
    static std::map<int, std::unique_ptr<TLoadedDirectory>> directories;
    auto& directory = directories[channels];
    if (!directory) {
        directory = std::make_unique<TLoadedDirectory>(channels);
    }
    return *directory;
}

// The view's count is shared across benchmarks, so only the growth since entriesBefore is used.
// For example, 50 iterations that each hand over 10,000 entries add 500,000, which is reported as
// 10,000 per iteration.
void Report(benchmark::State& state, const TCountingView& view, long entriesBefore) {
    state.counters["entries"] = static_cast<double>(view.entries - entriesBefore) / state.iterations();
}

void BM_FillByCountry(benchmark::State& state) {
    TLoadedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    long before = directory.view.entries;
    for (auto _ : state) {
        // ClearSearch is what each timed fill calls; the entries counter shows how many entries
        // each call handed to the view.
        directory.presenter->ClearSearch();
    }
    Report(state, directory.view, before);
}

void BM_FillByCategory(benchmark::State& state) {
    TLoadedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    // The grouping is switched once before timing and switched back afterwards, so later
    // benchmarks on the same shared presenter see the grouping they expect.
    directory.presenter->ToggleGrouping();
    long before = directory.view.entries;
    for (auto _ : state) {
        directory.presenter->ClearSearch();
    }
    Report(state, directory.view, before);
    directory.presenter->ToggleGrouping();
}

void Search(benchmark::State& state, const std::string& text) {
    TLoadedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    long before = directory.view.entries;
    for (auto _ : state) {
        directory.presenter->Search(text);
    }
    Report(state, directory.view, before);
}

// Every generated name holds an "a" ("Channel ..."); "Weather" is in one name of fifty.
void BM_SearchCommon(benchmark::State& state) {
    Search(state, "a");
}
void BM_SearchRare(benchmark::State& state) {
    Search(state, "Weather");
}

// One key of "Channel 12" typed into the search box: the search for the first letters of the
// text, after the search for one letter fewer (not timed). One letter searches every name; more
// narrow the last results. Every generated name begins with "Channel ".
void BM_SearchTypedKey(benchmark::State& state) {
    TLoadedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    // Only the first range(1) letters are typed. For 1, 4 and 9 letters this gives "C", "Chan" and
    // "Channel 1", and before is "", "Cha" and "Channel ".
    const std::string typed = std::string("Channel 12").substr(0, static_cast<std::size_t>(state.range(1)));
    const std::string before = typed.substr(0, typed.size() - 1);
    long entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        directory.presenter->Search(before);
        // Entries counted during the untimed search are read here, so the results counter only
        // covers the timed search.
        const long shownBefore = directory.view.entries;
        state.ResumeTiming();
        directory.presenter->Search(typed);
        entries += directory.view.entries - shownBefore;
    }
    state.counters["results"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
}

// The first letter typed after the start: the channels searched (and their names) are gathered
// first, then every name is searched.
void BM_FirstSearch(benchmark::State& state) {
    TLoadedDirectory& directory = DirectoryOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        directory.presenter->Search("");
        // Forgets the channels gathered for searching, as at the start.
        directory.presenter->UsePlaylists(nullptr);
        state.ResumeTiming();
        // Timing covers only this search, which runs right after the channels gathered for
        // searching were dropped.
        directory.presenter->Search("C");
    }
}

} // namespace

// Each size is a channel count passed through range(0) to DirectoryOf.
BENCHMARK(BM_FirstSearch)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Every pairing of the two lists runs: two channel counts times three lengths of typed text.
BENCHMARK(BM_SearchTypedKey)
    ->ArgsProduct({{200000, 1000000}, {1, 4, 9}})
    ->ArgNames({"channels", "letters"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillByCountry)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillByCategory)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommon)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRare)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
