#pragma once

namespace vistrel {

class IMainThreadQueue;

// Starts the background-work library on the main thread, before any other thread uses it: the
// timer, the process-wide objects and the notifier thread, which delivers to MainThreadQueue. The
// queue must outlive StopThreadsModule.
void StartThreadsModule(IMainThreadQueue& mainThreadQueue);

// Stops the notifier thread and frees the process-wide objects, in the reverse order. Every pool
// thread must have been stopped before (the owners of threaded actions and pools destroy them
// first). Safe when the library was not started.
void StopThreadsModule();

bool ThreadsModuleStarted();

} // namespace vistrel
