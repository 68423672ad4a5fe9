#pragma once

// The background-work library. Words used throughout its headers:
// - PC: marks the library's own names (TPCThreadPool, IPCParams, EPCThread, PCActionList.h); the
//   letter before it still says class, interface or exception.
// - host thread: a thread the library knows (TPCHostThread): a pool thread, the main thread, or a
//   thread it adopted; it has a queue of asynchronous calls.
// - APC, asynchronous call: a call queued to one host thread that runs when that thread next
//   enters an alertable wait (AlertableWait, AlertableSleep); used to stop a pool thread, to wake
//   a thread that waits for a result, and to report a failure to a waiting caller.
// - pending call handler (IPCAPCHandler): what an asynchronous call leaves for the waiting thread
//   to run; its answer says whether the thread goes on waiting.
// - threaded action (TPCCustomThreadedAction): work run on a pool thread with its parameters
//   (IPCParams); its results come back to the main thread's OnAfterExecute.
// - notifier (TNotifierThread): the one thread that carries notifications to the main thread.

#include <cstdint>
#include <memory>
#include <mutex>

namespace vistrel {

class IMainThreadQueue;
class IPCAPCHandler;
class TPCHostThread;
class TPCTimer;
class THostThreadList;

// The calling thread's host thread; a thread that has none is adopted (and the main thread is
// recognised as such). Raises EPCThread when the library is not started.
std::shared_ptr<TPCHostThread> CurrentHostThread();

// A timed wait that handles the calling thread's asynchronous calls and, on the main thread, keeps
// the user interface's events flowing. Returns when the time is up or a pending-call handler says
// to stop waiting. On the main thread a quit request raises EPCApplicationTerminated ("Application
// Terminated") and stays posted for the main loop.
void AlertableWait(std::int64_t milliseconds);

// Sleeps up to Milliseconds, but runs the calling thread's queued asynchronous calls at once if
// there are any, and returns early after running calls that arrive meanwhile (true).
bool AlertableSleep(std::int64_t milliseconds);

// The library's process-wide objects, which exist between StartThreadsModule and StopThreadsModule;
// each raises EPCThread ("The background-work library is not started") outside that time.
TPCTimer& LibraryTimer();
THostThreadList& AdoptedThreads();
const std::shared_ptr<IPCAPCHandler>& SignalHandler();
IMainThreadQueue& MainThreadQueue();
// Null when the library is not started.
IMainThreadQueue* MainThreadQueueIfStarted();
// True on the thread that started the library.
bool IsMainThread();

// Guards the creation of result objects and the hand-shake between a waiter and the signal.
std::mutex& ResultLock();

// Set when the notifier thread has started; while it is false the library cannot wait for its
// threads to end, and stopping a pool thread abandons it instead.
bool NotifierAlive();
void SetNotifierAlive();

} // namespace vistrel
