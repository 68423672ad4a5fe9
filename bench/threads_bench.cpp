// Background work: how fast a threaded action's completion reaches the main thread, how many
// notifications the notifier carries from four producers, and what an idle program costs in CPU.

#include "threads/IPCNotifyParams.h"
#include "threads/MainThreadLoop.h"
#include "threads/PCCustomThreadPool.h"
#include "threads/PCHostThread.h"
#include "threads/PCNotifierEx.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

using Clock = std::chrono::steady_clock;

// The library started on the benchmark's thread, which plays the main thread.
class TLibrary {
public:
    TLibrary() {
        StartThreadsModule(loop);
        StartSynchronizer(loop);
    }
    ~TLibrary() {
        StopSynchronizer();
        StopThreadsModule();
    }
    TMainThreadLoop loop;
};

double Percentile(std::vector<double> Values, double Fraction) {
    if (Values.empty()) {
        return 0;
    }
    std::sort(Values.begin(), Values.end());
    const auto index = static_cast<std::size_t>(Fraction * static_cast<double>(Values.size() - 1) + 0.5);
    return Values[std::min(index, Values.size() - 1)];
}

// Execute on the main thread to OnAfterExecute on the main thread, with work that does nothing.
void BM_HandOverToCompletion(benchmark::State& state) {
    TLibrary library;
    TPCThreadedAction action;
    std::atomic<bool> completed{false};
    action.SetOnExecute([](TPCObject*, const std::shared_ptr<IPCParams>&) { SetResultParams({true}); });
    action.SetOnAfterExecute([&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { completed = true; });
    std::vector<double> microseconds;
    microseconds.reserve(100'000);
    for (auto _ : state) {
        completed = false;
        Clock::time_point start;
        // The pool thread may still be on its way back to idle after the last item.
        do {
            start = Clock::now();
        } while (action.Execute() == nullptr);
        while (!completed) {
            library.loop.ProcessEvents(1000);
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        microseconds.push_back(took.count() * 1e6);
    }
    state.counters["p50_us"] = Percentile(microseconds, 0.50);
    state.counters["p99_us"] = Percentile(microseconds, 0.99);
}
BENCHMARK(BM_HandOverToCompletion)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Four producer threads each send 25,000 notifications; the main thread handles them all.
void BM_NotifierThroughputFourProducers(benchmark::State& state) {
    constexpr int producers = 4;
    constexpr int perProducer = 25'000;
    TLibrary library;
    for (auto _ : state) {
        TPCNotifierEx notifier;
        TPCObject sender;
        std::int64_t delivered = 0;
        const TPCThreadNotifyEvent handler = [&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) {
            ++delivered;
        };
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&] {
                for (int i = 0; i < perProducer; ++i) {
                    auto result = std::make_shared<TPCResultProxy>();
                    notifier.Notify(&sender, result, handler);
                }
            });
        }
        while (delivered < producers * perProducer) {
            library.loop.ProcessEvents(1000);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * producers * perProducer);
}
BENCHMARK(BM_NotifierThroughputFourProducers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// CPU time of the whole process while it waits 10 s with nothing to do.
double IdleCpuMilliseconds(TMainThreadLoop& Loop) {
    const std::clock_t cpuBefore = std::clock();
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        Loop.ProcessEvents(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count() +
                           1);
    }
    return 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
}

// The library started, with the notifier thread, the synchronizer and an action whose pool thread
// has run once and now idles.
void BM_IdleProgramCpu(benchmark::State& state) {
    TLibrary library;
    TPCThreadedAction action;
    std::atomic<bool> completed{false};
    action.SetOnExecute([](TPCObject*, const std::shared_ptr<IPCParams>&) {});
    action.SetOnAfterExecute([&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { completed = true; });
    action.Execute();
    while (!completed) {
        library.loop.ProcessEvents(1000);
    }
    for (auto _ : state) {
        const double cpu = IdleCpuMilliseconds(library.loop);
        state.SetIterationTime(10.0);
        state.counters["cpu_ms_per_10s"] = cpu;
    }
}
BENCHMARK(BM_IdleProgramCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Baseline: the same two background threads polling every 10 ms, as a pool thread waiting for work
// and a notifier looking for notifications would.
void BM_IdleBaselinePollingEvery10ms(benchmark::State& state) {
    TMainThreadLoop loop;
    std::atomic<bool> stop{false};
    std::vector<std::thread> pollers;
    for (int i = 0; i < 2; ++i) {
        pollers.emplace_back([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    for (auto _ : state) {
        const double cpu = IdleCpuMilliseconds(loop);
        state.SetIterationTime(10.0);
        state.counters["cpu_ms_per_10s"] = cpu;
    }
    stop = true;
    for (std::thread& poller : pollers) {
        poller.join();
    }
}
BENCHMARK(BM_IdleBaselinePollingEvery10ms)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vistrel
