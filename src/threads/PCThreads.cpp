/*
 * Holds the library's process-wide state behind one atomic pointer and hands out its objects,
 * raising EPCThread through RequireState when no state is stored. CurrentHostThread finds the
 * calling thread's host thread, or adopts the thread if it has none. Both waits build on that host
 * thread. AlertableWait loops until a deadline on the library timer: it runs queued asynchronous
 * calls and then the pending handler, and otherwise blocks in the main thread's event queue or in
 * the host thread's own wait. AlertableSleep makes a single pass instead of looping.
 */
#include "threads/PCThreads.h"

#include "threads/HostThreadList.h"
#include "threads/IMainThreadQueue.h"
#include "threads/PCHostThread.h"
#include "threads/PCSignalAPC.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadsModuleState.h"
#include "threads/PCTimer.h"

#include <algorithm>
#include <atomic>

namespace vistrel {

namespace {

// Written only by SetModuleState and read without a lock, so an accessor that runs after
// StopThreadsModule has cleared it gets nullptr and raises through RequireState.
std::atomic<TPCThreadsModuleState*> State{nullptr};
// Only ever set to true in this file; nothing here clears it.
std::atomic<bool> NotifierAliveFlag{false};

TPCThreadsModuleState& RequireState() {
    TPCThreadsModuleState* state = State.load();
    if (state == nullptr) {
        throw EPCThread("The background-work library is not started");
    }
    return *state;
}

} // namespace

TPCThreadsModuleState* ModuleState() {
    return State.load();
}

void SetModuleState(TPCThreadsModuleState* moduleState) {
    State.store(moduleState);
}

TPCTimer& LibraryTimer() {
    return *RequireState().Timer;
}

THostThreadList& AdoptedThreads() {
    return *RequireState().AdoptedThreads;
}

const std::shared_ptr<IPCAPCHandler>& SignalHandler() {
    return RequireState().SignalHandler;
}

IMainThreadQueue& MainThreadQueue() {
    return *RequireState().MainThreadQueue;
}

IMainThreadQueue* MainThreadQueueIfStarted() {
    TPCThreadsModuleState* state = State.load();
    return state != nullptr ? state->MainThreadQueue : nullptr;
}

bool IsMainThread() {
    TPCThreadsModuleState* state = State.load();
    return state != nullptr && state->MainThreadId == std::this_thread::get_id();
}

std::mutex& ResultLock() {
    static std::mutex lock;
    return lock;
}

bool NotifierAlive() {
    return NotifierAliveFlag.load();
}

void SetNotifierAlive() {
    NotifierAliveFlag.store(true);
}

std::shared_ptr<TPCHostThread> CurrentHostThread() {
    if (std::shared_ptr<TPCHostThread> host = TPCHostThread::Current()) {
        return host;
    }
    TPCThreadsModuleState& state = RequireState();
    // Adopt is told whether the caller is the thread that started the library, so the main thread
    // is adopted as the main thread.
    return state.AdoptedThreads->Adopt(state.MainThreadId == std::this_thread::get_id());
}

void AlertableWait(std::int64_t milliseconds) {
    std::shared_ptr<TPCHostThread> host = CurrentHostThread();
    TPCTimer& timer = LibraryTimer();
    // The deadline is fixed once against the library timer, so each round waits only for the time
    // that is left rather than the full span again.
    const std::int64_t deadline = timer.Elapsed() + milliseconds;
    // Only the main thread pumps the event queue; if the library has no queue, the main thread
    // also falls back to waiting on its own calls.
    IMainThreadQueue* queue = host->IsMainThread() ? MainThreadQueueIfStarted() : nullptr;
    for (;;) {
        const std::int64_t remaining = deadline - timer.Elapsed();
        if (remaining <= 0) {
            return;
        }
        // Asynchronous calls come first; after them the pending handler says whether to go on.
        if (host->RunQueuedCalls()) {
            // False means the pending handler asked to stop waiting; true loops back, and the next
            // round checks the deadline again before waiting.
            if (!host->RunPendingCall()) {
                return;
            }
            continue;
        }
        // Woken by time, events or a call: the next round decides.
        if (queue != nullptr) {
            // ProcessEvents gets the remaining time as its timeout, so the wait cannot overrun the
            // deadline by more than one round.
            if (queue->ProcessEvents(remaining) == TMainThreadEvents::Quit) {
                throw EPCApplicationTerminated("Application Terminated");
            }
        } else {
            host->WaitForCalls(remaining);
        }
    }
}

bool AlertableSleep(std::int64_t milliseconds) {
    std::shared_ptr<TPCHostThread> host = CurrentHostThread();
    if (host->RunQueuedCalls()) {
        return true;
    }
    // A time of zero or less skips the wait entirely; after a wake-up, the result is whether the
    // calls that arrived were actually run.
    if (milliseconds > 0 && host->WaitForCalls(milliseconds)) {
        return host->RunQueuedCalls();
    }
    return false;
}

} // namespace vistrel
