// The channel bar's model under large directories: a fill by country, and a search that replaces
// the directory groups with one group of results, as each keystroke in the search box does. The
// view is a real TChannelBar; painting is left out (no event loop runs), its layout is measured
// apart.
#include "ui/ChannelBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

using namespace vistrel;

namespace {

constexpr int kGroups = 200;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "channel_bar_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication application(argc, argv);
    return application;
}

// Channels with names of the length and variety of a real directory; a deque keeps the ones the
// bar already holds where they are while more are made.
std::deque<TChannel>& Channels(int count) {
    static std::deque<TChannel> channels;
    static const char* const words[] = {"News", "Sport", "Music", "Kids", "Movies", "Radio", "TV", "24"};
    while (static_cast<int>(channels.size()) < count) {
        const size_t i = channels.size();
        channels.emplace_back("Channel " + std::to_string(i) + " " + words[i % 8] + " " + words[(i / 8) % 8] + " HD",
                              "http://stream.example/" + std::to_string(i));
    }
    return channels;
}

struct FixedGroups {
    TChannelBarGroup mine;
    TChannelBarGroup favorites;
};

FixedGroups AddFixedGroups(TChannelBar& bar) {
    return {bar.AddGroup("My Channels", ChannelBarImage::Person),
            bar.AddGroup("My Favorites", ChannelBarImage::Heart)};
}

// What the window does for a fill by country: clear, then one group per country with its entries.
void FillByCountry(TChannelBar& bar, int entries) {
    std::deque<TChannel>& channels = Channels(entries);
    bar.RemoveGroupsFrom(2);
    bar.TruncateImages(ChannelBarImage::FirstCountryFlag);
    const int perGroup = entries / kGroups;
    int next = 0;
    for (int g = 0; g < kGroups; ++g) {
        const TChannelBarGroup group =
            bar.AddGroup(QStringLiteral("Country %1 (%2)").arg(g).arg(perGroup), TChannelBar::kNoImage, false);
        for (int e = 0; e < perGroup; ++e, ++next) {
            TChannel& channel = channels[static_cast<size_t>(next)];
            bar.AddEntry(group, channel.Name(), ChannelBarImage::Monitor, &channel);
        }
    }
    bar.Publish();
}

void ShowSearchResults(TChannelBar& bar, int results) {
    std::deque<TChannel>& channels = Channels(results);
    bar.RemoveGroupsFrom(2);
    bar.TruncateImages(ChannelBarImage::FirstCountryFlag);
    const TChannelBarGroup group = bar.AddGroup("Search Results", ChannelBarImage::Monitor, true);
    for (int e = 0; e < results; ++e) {
        TChannel& channel = channels[static_cast<size_t>(e)];
        bar.AddEntry(group, channel.Name(), ChannelBarImage::Monitor, &channel);
    }
    bar.Publish();
}

// The least a fill can cost: copying the captions and channel pointers once.
void BM_Baseline_CopyCaptions(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    std::deque<TChannel>& channels = Channels(entries);
    for (auto _ : state) {
        std::vector<std::pair<const TChannel*, std::string>> copy;
        copy.reserve(static_cast<size_t>(entries));
        for (int e = 0; e < entries; ++e) {
            copy.emplace_back(&channels[static_cast<size_t>(e)], std::string(channels[static_cast<size_t>(e)].Name()));
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_FillByCountry(benchmark::State& state) {
    Application();
    TChannelBar bar;
    bar.resize(185, 400);
    AddFixedGroups(bar);
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FillByCountry(bar, entries);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_FillByCountryWithLayout(benchmark::State& state) {
    Application();
    TChannelBar bar;
    bar.resize(185, 400);
    AddFixedGroups(bar);
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FillByCountry(bar, entries);
        bar.doItemsLayout();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// One keystroke with 200,000 channels shown by country: the directory groups go, the results come.
void BM_SearchReplacesDirectory(benchmark::State& state) {
    Application();
    TChannelBar bar;
    bar.resize(185, 400);
    AddFixedGroups(bar);
    const int results = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FillByCountry(bar, 200000);
        state.ResumeTiming();
        ShowSearchResults(bar, results);
    }
    state.SetItemsProcessed(state.iterations() * results);
}

// The next keystroke: the previous results give way to the new ones, and the view lays them out.
void BM_SearchReplacesSearchWithLayout(benchmark::State& state) {
    Application();
    TChannelBar bar;
    bar.resize(185, 400);
    AddFixedGroups(bar);
    const int results = static_cast<int>(state.range(0));
    ShowSearchResults(bar, results);
    bar.doItemsLayout();
    for (auto _ : state) {
        ShowSearchResults(bar, results);
        bar.doItemsLayout();
    }
    state.SetItemsProcessed(state.iterations() * results);
}

// Finding a group from the keyboard among 1,000 groups: a typed caption that only the last group
// starts with, searched from the first (the longest way round), then End and Home as keys.
void BM_FindGroupAmongThousand(benchmark::State& state) {
    Application();
    // Every search starts afresh instead of extending the previous one.
    QApplication::setKeyboardInputInterval(0);
    TChannelBar bar;
    bar.resize(185, 400);
    AddFixedGroups(bar);
    constexpr int kThousand = 1000;
    std::deque<TChannel>& channels = Channels(kThousand);
    for (int g = 0; g < kThousand; ++g) {
        const TChannelBarGroup group =
            bar.AddGroup(QStringLiteral("Country %1 (1)").arg(g, 4, 10, QLatin1Char('0')),
                         TChannelBar::kNoImage, g % 100 == 0);
        bar.AddEntry(group, channels[static_cast<size_t>(g)].Name(), ChannelBarImage::Monitor,
                     &channels[static_cast<size_t>(g)]);
    }
    bar.Publish();
    bar.doItemsLayout();
    const QModelIndex first = bar.GroupIndex(bar.GroupAt(0));
    const QString last = QStringLiteral("country 0999");
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    for (auto _ : state) {
        bar.setCurrentIndex(first);
        bar.keyboardSearch(last);
        QApplication::sendEvent(&bar, &end);
        QApplication::sendEvent(&bar, &home);
        benchmark::DoNotOptimize(bar.currentIndex().row());
    }
}

// The width the panel needs for the widest of 1,000 captions, measured anew after a fill.
void BM_WholeCaptionsWidthAmongThousand(benchmark::State& state) {
    Application();
    TChannelBar bar;
    AddFixedGroups(bar);
    for (int g = 0; g < 1000; ++g) {
        bar.AddGroup(QStringLiteral("Country %1 (samsung) (%2)").arg(g).arg(g * 7));
    }
    bar.Publish();
    const TChannelBarGroup group = bar.GroupAt(2);
    int flip = 0;
    for (auto _ : state) {
        // A caption change makes the bar measure again.
        bar.SetGroupCaption(group, QStringLiteral("Country 0 (%1)").arg(++flip));
        benchmark::DoNotOptimize(bar.WholeCaptionsWidth());
    }
}

} // namespace

BENCHMARK(BM_FindGroupAmongThousand)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_WholeCaptionsWidthAmongThousand)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Baseline_CopyCaptions)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FillByCountry)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FillByCountryWithLayout)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SearchReplacesDirectory)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SearchReplacesSearchWithLayout)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
