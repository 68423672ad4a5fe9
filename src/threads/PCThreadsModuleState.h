#pragma once

#include <memory>
#include <thread>

namespace vistrel {

class IMainThreadQueue;
class IPCAPCHandler;
class TNotifierThread;
class TPCTimer;
class THostThreadList;

// The library's process-wide objects while it is started.
struct TPCThreadsModuleState {
    std::unique_ptr<TPCTimer> Timer;
    std::unique_ptr<THostThreadList> AdoptedThreads;
    std::shared_ptr<IPCAPCHandler> SignalHandler;
    IMainThreadQueue* MainThreadQueue = nullptr;
    std::thread::id MainThreadId;
    std::unique_ptr<TNotifierThread> Notifier;

    ~TPCThreadsModuleState();
};

// Null when the library is not started.
TPCThreadsModuleState* ModuleState();
void SetModuleState(TPCThreadsModuleState* state);

} // namespace vistrel
