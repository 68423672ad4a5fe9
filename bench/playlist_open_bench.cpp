// Opening a large playlist, from the user's action to the groups handed to the window, and typed
// search over a large directory and a large playlist together.
#include "../tools/DirectoryGenerator.h"
#include "BenchFolder.h"
#include "core/ChannelManager.h"
#include "core/M3uReader.h"
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "core/Settings.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/PlaylistPresenter.h"
#include "services/PlaylistFetcher.h"
#include "threads/MainThreadLoop.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace vistrel;

// Takes the place of the channel bar: it draws nothing, counts the groups and entries it is
// handed, and gives every new group a handle numbered from 1.
class TCountingView : public IChannelView {
public:
    TChannelGroup AddIconGroup(const std::string&, const TIconImage&, bool) override { return Group(); }
    TChannelGroup AddGroup(const std::string&) override { return Group(); }
    void AddChannelLink(TChannelGroup, const std::string&, TChannel&) override { ++entries; }
    void AddCustomChannelLink(const std::string&, TChannel&) override { ++entries; }
    void Play(const std::string&) override {}
    void PlayWithHeaders(const std::string&, const TStreamHeaders&) override {}
    TChannelGroup AddPlaylistGroup(const std::string&, const std::string&) override {
        ++playlistGroups;
        return Group();
    }
    void ClearChannelGroups() override {}
    void ShowInformation(const std::string&) override {}
    void AddFavoriteLink(const std::string&, TChannel&) override { ++entries; }
    void Retranslate() override {}
    TChannelGroup AddCategoryGroup(const std::string&, TCategory&) override { return Group(); }
    void AddCategoryChannelLink(TChannelGroup, const std::string&, TChannel&) override { ++entries; }
    TChannelGroup AddSearchGroup(const std::string&) override { return Group(); }
    // A search's results add their count to entries, so the typed searches report through the same
    // counter.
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
    // Open waits on this counter to know that the playlist's groups have arrived.
    long playlistGroups = 0;
    long entries = 0;

private:
    // The increment comes first, so the first handle is 1 and every later group gets a different
    // one.
    TChannelGroup Group() { return TChannelGroup(static_cast<std::size_t>(++groups)); }
};

class TQuietPlaylistView : public IPlaylistView {
public:
    void ShowProgress(const std::string&, int) override {}
    void HideProgress() override {}
    // Turns a playlist error into an exception, so a failed open stops the benchmark instead of
    // going unnoticed.
    void ShowPlaylistError(const std::string& text) override { throw std::runtime_error(text); }
    void ShowPlaylistNote(const std::string&) override {}
    bool ConfirmRemovePlaylist(const std::string&) override { return true; }
};

// A playlist as providers hand them out: about 150 bytes an entry, 200 groups.
std::string MakePlaylist(int entries) {
    std::string text = "#EXTM3U url-tvg=\"http://guide.example/epg.xml.gz\"\n";
    text.reserve(static_cast<size_t>(entries) * 170);
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        text += "#EXTINF:-1 tvg-id=\"ch" + n + ".tv\" tvg-logo=\"http://logo.example/" + n +
                ".png\" group-title=\"Group " + std::to_string(i % 200) + "\",Stream " + n +
                (i % 50 == 0 ? " Weather" : " HD") + "\nhttp://live.example.com/play/" + n + "/index.m3u8\n";
    }
    return text;
}

// The directory of the given size, a playlist of the given size on disk, and the presenters as
// the window has them.
class TWorld {
public:
    // folder_ is declared before root_, so it exists when root_ copies its path; XDG_DATA_HOME is
    // pointed into the folder before the settings are made.
    TWorld(int directoryChannels, int playlistEntries) : root_(folder_.Path()) {
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        tools::DirectoryShape shape;
        shape.channels = directoryChannels;
        tools::WriteSyntheticDirectory(root_.string() + "/", shape);
        playlistFile = (root_ / "big.m3u8").string();
        std::ofstream(playlistFile, std::ios::binary) << MakePlaylist(playlistEntries);
        // The threads module and the synchronizer are started on loop_ before any presenter is
        // made.
        StartThreadsModule(loop_);
        StartSynchronizer(loop_);
        settings_ = std::make_unique<TSettings>();
        manager_ = std::make_unique<TChannelManager>(root_.string() + "/", [this] { return settings_->DataFolder(); });
        store_ = std::make_unique<TPlaylistStore>([this] { return settings_->DataFolder(); });
        library_ = std::make_unique<TPlaylistLibrary>(*store_);
        channels = std::make_unique<TChannelPresenter>(view, *manager_, *settings_, nullptr);
        playlists = std::make_unique<TPlaylistPresenter>(playlistView_, *library_, fetcher_);
        channels->UsePlaylists(library_.get());
        // A change in the library reaches the channel presenter this way, which is how the opened
        // playlist's groups come to the view.
        library_->OnChanged = [this] { channels->PlaylistsChanged(); };
        channels->Initialize();
    }
    // The presenters and the library are reset first, while the thread modules still run; the
    // store, manager and settings are destroyed after the body, by member order.
    ~TWorld() {
        playlists.reset();
        channels.reset();
        library_.reset();
        StopSynchronizer();
        StopThreadsModule();
    }

    // Opens the playlist and handles the main thread's events until its groups were handed over.
    void Open() {
        const long before = view.playlistGroups;
        playlists->Open(playlistFile);
        // Runs the main thread's events until a new playlist group has arrived and the presenter
        // is no longer busy, for up to 60 seconds.
        if (!loop_.RunUntil([&] { return view.playlistGroups > before && !playlists->Busy(); },
                            std::chrono::seconds(60))) {
            throw std::runtime_error("the playlist did not open");
        }
    }

    void RemoveAll() {
        // Removes index 0 until the library is empty.
        while (library_->Count() > 0) {
            library_->Remove(0);
        }
    }

    TCountingView view;
    std::string playlistFile;
    std::unique_ptr<TChannelPresenter> channels;
    std::unique_ptr<TPlaylistPresenter> playlists;

private:
    bench::TBenchFolder folder_;
    std::filesystem::path root_;
    TMainThreadLoop loop_;
    TQuietPlaylistView playlistView_;
    TPlaylistFetcher fetcher_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TChannelManager> manager_;
    std::unique_ptr<TPlaylistStore> store_;
    std::unique_ptr<TPlaylistLibrary> library_;
};

// Read, parse, store the copy and the index, and fill the bar's groups.
void BM_OpenPlaylist(benchmark::State& state) {
    // A 1,000-channel directory and a playlist of the given size; the removal is not timed, so
    // every iteration opens into an empty library.
    TWorld world(1000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        world.Open();
        state.PauseTiming();
        world.RemoveAll();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(state.range(0));
}

// One keystroke of typing "Weather" letter by letter, over the directory and the playlist.
void BM_TypedSearch(benchmark::State& state) {
    TWorld world(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    world.Open();
    const std::string word = "Weather";
    size_t typed = 0;
    for (auto _ : state) {
        // Cycles through the prefixes "W" to "Weather": typed = 6 gives "Weather", and typed = 7
        // starts again at "W".
        world.channels->Search(word.substr(0, typed % word.size() + 1));
        ++typed;
    }
}

// The parts of an open, to see where its time goes: the parse and the staged copy on the pool
// thread, and what the main thread does to store it: rename the staged copy and write the index,
// or, when staging failed, write the copy itself.
void BM_OpenParts(benchmark::State& state) {
    bench::TBenchFolder folder;
    const std::string bytes = MakePlaylist(static_cast<int>(state.range(0)));
    TPlaylistStore store([&folder] { return folder.Path().string() + "/"; });
    static const char* const kParts[] = {"parse", "store bytes", "stage copy", "store staged"};
    // 0 parses; 1 stores the bytes themselves; 2 writes a staged copy; 3 stores a copy that was
    // staged outside the timing.
    const auto part = state.range(1);
    for (auto _ : state) {
        switch (part) {
        case 0:
            benchmark::DoNotOptimize(ReadM3u(bytes, "big", ""));
            break;
        case 2: {
            TStagedPlaylistCopy staged = TStagedPlaylistCopy::Write(store.CopyFolder(), bytes);
            state.PauseTiming();
            // Releasing the staged copy is kept out of the timing.
            staged = {};
            state.ResumeTiming();
            break;
        }
        default: {
            TPlaylistCopy copy(bytes);
            if (part == 3) {
                state.PauseTiming();
                copy = TPlaylistCopy(TStagedPlaylistCopy::Write(store.CopyFolder(), bytes));
                state.ResumeTiming();
            }
            // Parts 1 and 3 share this call and differ only in the copy they pass; the removal
            // afterwards is not timed.
            TStoredPlaylist stored = store.Add("big", "/tmp/big.m3u8", std::move(copy), 0);
            state.PauseTiming();
            store.Remove(stored.id);
            state.ResumeTiming();
            break;
        }
        }
    }
    state.SetLabel(kParts[part]);
}

} // namespace

// ArgsProduct gives four runs, one per part, each on 200,000 entries.
BENCHMARK(BM_OpenParts)->ArgsProduct({{200000}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPlaylist)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedSearch)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
