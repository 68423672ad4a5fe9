/*
 * Carries calls from pool threads to the main thread through its queue and, when asked, makes the
 * caller wait for them. Each call is a shared TCall whose State moves from Pending to exactly one
 * of two states: Running, set by the posted delivery, or Cancelled, set by the waiter. WaitForCall
 * watches the queue's handled count and treats the main thread as hung when the threshold passes
 * with no progress. hungAt_ then makes later waiting calls return at once until that count moves.
 * One program-wide instance is kept behind a mutex.
 */
#include "threads/Synchronizer.h"

#include "threads/ApplicationException.h"
#include "threads/IMainThreadQueue.h"
#include "threads/PCHostThread.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadsModuleState.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace vistrel {

// One call on its way to the main thread, shared by the waiting caller and the posted delivery, so
// it is freed whichever of them is done with it last.
struct TSynchronizer::TCall {
    // Done is only set after Running, by the delivery; Cancelled is only set from Pending, by the
    // waiter.
    enum TState { Pending, Running, Done, Cancelled };

    explicit TCall(std::function<void()> method) : Method(std::move(method)) {}

    // Pending to Target, unless the other side got there first.
    bool Leave(TState target) {
        int expected = Pending;
        // The compare-and-swap succeeds for just one side, so a call is either run or given up,
        // never both.
        return State.compare_exchange_strong(expected, target);
    }

    std::function<void()> Method;
    std::atomic<int> State{Pending};
    std::mutex Mutex;
    std::condition_variable Finished;
    // The waiting pool thread, woken through its own wait when the call is done.
    std::shared_ptr<TPCHostThread> Waiter;
};

TSynchronizer::TSynchronizer(IMainThreadQueue& queue, std::thread::id mainThread)
    : queue_(queue), mainThread_(mainThread), alive_(std::make_shared<std::atomic<bool>>(true)) {}

// The delivery lambda holds its own shared copy of alive_. A delivery that runs after destruction
// therefore sees false and returns without touching the call's method.
TSynchronizer::~TSynchronizer() {
    *alive_ = false;
}

void TSynchronizer::SetHangThreshold(std::chrono::milliseconds threshold) {
    hangThreshold_ = threshold.count();
}

void TSynchronizer::Synchronize(bool wait, std::function<void()> method) {
    // Called directly, because the main thread waiting on its own queue could never see the call
    // run.
    if (std::this_thread::get_id() == mainThread_) {
        method();
        return;
    }
    // While the main thread's handled count still equals the one recorded when it was found hung,
    // a waiting call is dropped without being posted. Calls that do not wait are still posted.
    if (wait && hungAt_.load() == queue_.HandledCount()) {
        return;
    }
    auto call = std::make_shared<TCall>(std::move(method));
    if (wait) {
        // Only a waiting call records its host thread, to be woken by Interrupt; Current may give
        // none, and WaitForCall then waits on Finished instead.
        call->Waiter = TPCHostThread::Current();
    }
    queue_.Post([call, alive = alive_] {
        if (!*alive || !call->Leave(TCall::Running)) {
            return;
        }
        try {
            call->Method();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
        // The method is cleared here on the main thread, so whatever it captured is released there
        // even when the waiter holds the last reference to the call.
        call->Method = nullptr;
        {
            // Done is set under the mutex, so a waiter between its predicate check and its wait on
            // Finished cannot miss the notification.
            std::lock_guard lock(call->Mutex);
            call->State = TCall::Done;
        }
        call->Finished.notify_all();
        if (call->Waiter) {
            // Wakes a waiter that waits through its host thread's WaitUntil, which Finished does
            // not reach.
            call->Waiter->Interrupt();
        }
    });
    if (wait) {
        WaitForCall(call);
    }
}

void TSynchronizer::WaitForCall(const std::shared_ptr<TCall>& call) {
    using Clock = std::chrono::steady_clock;
    const std::shared_ptr<TPCHostThread>& host = call->Waiter;
    std::uint64_t handled = queue_.HandledCount();
    Clock::time_point lastProgress = Clock::now();
    for (;;) {
        const int state = call->State.load();
        if (state == TCall::Done) {
            return;
        }
        // A Running call can no longer be cancelled, so this wait ignores both the hang threshold
        // and termination.
        if (state == TCall::Running) {
            // Being made now: only its end is left to wait for.
            std::unique_lock lock(call->Mutex);
            call->Finished.wait(lock, [&] { return call->State.load() == TCall::Done; });
            return;
        }
        if (host && host->TerminateRequested()) {
            // If the delivery took the call first, the loop comes round and waits for it as
            // Running.
            if (call->Leave(TCall::Cancelled)) {
                throw EPCThreadTerminated("Thread terminated in APC");
            }
            continue;
        }
        const std::uint64_t nowHandled = queue_.HandledCount();
        // Any progress in the main thread's queue, even on unrelated messages, restarts the hang
        // clock.
        if (nowHandled != handled) {
            handled = nowHandled;
            lastProgress = Clock::now();
        }
        const auto threshold = std::chrono::milliseconds(hangThreshold_.load());
        const auto quiet = Clock::now() - lastProgress;
        // Example: with a 5000 ms threshold and nothing handled for 5000 ms, the call is cancelled
        // and hungAt_ records the count. The next waiting Synchronize then returns at once until
        // the main thread handles something.
        if (quiet >= threshold) {
            if (call->Leave(TCall::Cancelled)) {
                hungAt_ = nowHandled;
                return;
            }
            continue;
        }
        // Waits until the threshold would be reached, at least 1 ms, then loops to reassess; a
        // change of state ends the wait early.
        const std::int64_t wait = std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(threshold - quiet).count());
        if (host) {
            host->WaitUntil([&] { return call->State.load() != TCall::Pending; }, wait);
        } else {
            std::unique_lock lock(call->Mutex);
            call->Finished.wait_for(lock, std::chrono::milliseconds(wait),
                                    [&] { return call->State.load() != TCall::Pending; });
        }
    }
}

namespace {

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<TSynchronizer>& Instance() {
    static std::unique_ptr<TSynchronizer> instance;
    return instance;
}

} // namespace

TSynchronizer& Synchronizer() {
    std::lock_guard lock(InstanceMutex());
    if (!Instance()) {
        TPCThreadsModuleState* state = ModuleState();
        if (state == nullptr) {
            throw EPCThread("The background-work library is not started");
        }
        Instance() = std::make_unique<TSynchronizer>(*state->MainThreadQueue, state->MainThreadId);
    }
    return *Instance();
}

void StartSynchronizer(IMainThreadQueue& queue) {
    std::lock_guard lock(InstanceMutex());
    if (!Instance()) {
        Instance() = std::make_unique<TSynchronizer>(queue);
    }
}

void StopSynchronizer() {
    std::unique_ptr<TSynchronizer> instance;
    {
        std::lock_guard lock(InstanceMutex());
        // The instance is moved out under the lock and destroyed only when the local goes out of
        // scope, after the lock is released.
        instance = std::move(Instance());
    }
}

} // namespace vistrel
