/*
 * Creates the module state on the calling thread, publishes it through SetModuleState, and tears
 * it down in the reverse order. The state is published before the notifier thread is created.
 * StopThreadsModule stops the notifier before clearing the pointer, so the process-wide objects
 * exist for the notifier's whole life.
 */
#include "threads/ThreadsModule.h"

#include "threads/HostThreadList.h"
#include "threads/IMainThreadQueue.h"
#include "threads/NotifierThread.h"
#include "threads/PCSignalAPC.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadsModuleState.h"
#include "threads/PCTimer.h"

namespace vistrel {

TPCThreadsModuleState::~TPCThreadsModuleState() = default;

void StartThreadsModule(IMainThreadQueue& mainThreadQueue) {
    // A second start raises rather than replacing state that other threads may be using.
    if (ModuleState() != nullptr) {
        throw EPCThread("The background-work library is started already");
    }
    auto state = std::make_unique<TPCThreadsModuleState>();
    state->MainThreadQueue = &mainThreadQueue;
    state->MainThreadId = std::this_thread::get_id();
    // The timer reads the counter frequency once; without one the library cannot start.
    state->Timer = std::make_unique<TPCTimer>(0, 0);
    state->AdoptedThreads = std::make_unique<THostThreadList>(3);
    state->SignalHandler = std::make_shared<TPCSignalAPC>();
    // From here the global pointer owns the state; StopThreadsModule takes it back into a
    // unique_ptr.
    TPCThreadsModuleState* started = state.release();
    SetModuleState(started);
    try {
        started->Notifier = std::make_unique<TNotifierThread>(mainThreadQueue);
    } catch (...) {
        // A failed notifier start undoes the whole start before the error propagates; Notifier is
        // still empty at that point, so resetting it does nothing.
        StopThreadsModule();
        throw;
    }
}

void StopThreadsModule() {
    // Takes ownership; the state object itself is deleted when this function returns.
    std::unique_ptr<TPCThreadsModuleState> state(ModuleState());
    if (!state) {
        return;
    }
    state->Notifier.reset();
    SetModuleState(nullptr);
    state->AdoptedThreads.reset();
    state->Timer.reset();
    state->SignalHandler.reset();
}

bool ThreadsModuleStarted() {
    return ModuleState() != nullptr;
}

} // namespace vistrel
