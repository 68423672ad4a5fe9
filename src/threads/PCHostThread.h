#pragma once

#include "threads/IPCAPCHandler.h"
#include "threads/IPCThreadGuest.h"
#include "threads/PCObject.h"
#include "threads/PCThreadEvents.h"
#include "threads/PCThreadLock.h"
#include "threads/PCValue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vistrel {

class IPCResultParams;
class TPCExecuteProxy;

// A thread that takes part in background work. A pool thread runs a loop that waits for one work item
// at a time and runs it through its guest (the pool); any other thread is adopted the first time it
// asks for its host thread, and then serves as the identity of a caller and as the target of
// asynchronous calls. An asynchronous call is a queued function that the thread runs at its next
// alertable point: its idle wait, AlertableWait or AlertableSleep.
class TPCHostThread : public TPCObject, public std::enable_shared_from_this<TPCHostThread> {
    struct TConstructionKey {};

public:
    enum TState : std::uint8_t {
        WorkPending = 1,
        Executing = 2,
        Failed = 4,
        Finished = 8,
        Started = 16,
    };

    // Starts a pool thread for Guest, which must outlive it. With AcquireForCaller the new thread's
    // lock is taken for the caller before the thread runs, as if by a successful TryAcquire.
    static std::shared_ptr<TPCHostThread> StartPoolThread(IPCThreadGuest& guest,
                                                          bool acquireForCaller = false);
    // Adopts the calling thread and makes it the thread's current host thread.
    static std::shared_ptr<TPCHostThread> AdoptCurrentThread(bool isMainThread);
    // The calling thread's host thread; null when it has none yet.
    static std::shared_ptr<TPCHostThread> Current();

    TPCHostThread(TConstructionKey, IPCThreadGuest* guest, bool isMainThread);
    // A pool thread is stopped first.
    ~TPCHostThread() override;
    TPCHostThread(const TPCHostThread&) = delete;
    TPCHostThread& operator=(const TPCHostThread&) = delete;

    // True, with the lock held, when the lock was free and the thread has no work pending, has not
    // failed and has not finished; false, holding nothing, otherwise. Always false for an adopted
    // thread, which runs no work.
    bool TryAcquire();
    void ReleaseLock();

    // Hands one work item to this pool thread; normally called while holding the lock from
    // TryAcquire. Raises EPCThreadBusy ("Execute: Thread busy") when the thread cannot take it.
    // Leaves the lock once in every case.
    void Execute(const TPCValues& args, TPCExceptionHandler exceptionHandler,
                 TPCThreadExecuteEvent executeHandler, TPCCompleteEvent completeHandler);

    // Queues an asynchronous call to the thread.
    void QueueCall(std::function<void()> call);
    // Runs on the thread itself, from an asynchronous call: leaves Handler for AlertableWait. Raises
    // EPCThreadUnhandledAPC ("Previous APC not handled") when one is pending already.
    void SetPendingCall(std::shared_ptr<IPCAPCHandler> handler);
    // Runs and clears the pending handler; raises EPCThread ("Unexpected APC") when there is none.
    bool RunPendingCall();

    // Ends a pool thread: the next alertable point of the thread raises EPCThreadTerminated, and Stop
    // returns when the thread has finished. Work that never reaches an alertable point is waited
    // for. Raises EPCThread when called on the pool thread itself.
    void Stop();

    std::uint8_t State() const { return state_.load(); }
    bool IsPoolThread() const { return guest_ != nullptr; }
    bool IsMainThread() const { return isMainThread_; }
    std::thread::id ThreadId() const { return threadId_; }
    // An adopted thread whose thread has ended.
    bool HasEnded() const { return ended_.load(); }
    bool TerminateRequested() const { return terminate_.load(); }
    // Shown to debuggers; kept only.
    std::u16string Name() const;
    void SetName(const std::u16string& name);

    // For the thread's own waits: runs every queued asynchronous call in order; an error raised by
    // one leaves the rest queued. True when any ran.
    bool RunQueuedCalls();
    bool HasQueuedCalls() const;
    // Waits up to Milliseconds until a call is queued (true) or Interrupt is called.
    bool WaitForCalls(std::int64_t milliseconds);
    // Wakes a WaitForCalls or WaitUntil in progress; for events that are not asynchronous calls.
    void Interrupt();
    // Waits until Condition holds or the thread is asked to terminate (true), or until Milliseconds
    // have passed (false). Condition is tested under the thread's wake lock; whoever changes what it
    // tests calls Interrupt afterwards.
    bool WaitUntil(const std::function<bool()>& condition, std::int64_t milliseconds);

    // The result object of the running work item; guarded by the library's result lock.
    std::shared_ptr<IPCResultParams>& ResultField() { return result_; }

private:
    void Run(std::shared_ptr<TPCHostThread> self);
    void RunLoop();
    void EndLoop();
    void RunWorkItem();
    void IdleWait();
    void ChangeState(std::uint8_t set, std::uint8_t clear);
    void SetStateExactly(std::uint8_t state);
    // Detaches and abandons the thread: it can no longer be waited for. It is told to end, and it
    // calls nothing of its guest any more, but work it is running goes on to its end.
    void HardKill();
    void MarkEnded() { ended_ = true; }

    friend struct TCurrentHostSlot;

    std::shared_ptr<IPCAPCHandler> pendingCall_;
    IPCThreadGuest* guest_ = nullptr;
    TPCThreadLock lock_;
    bool ownLock_ = false;
    std::shared_ptr<TPCExecuteProxy> workItem_;
    std::shared_ptr<IPCResultParams> result_;
    std::thread thread_;
    std::thread::id threadId_;
    std::atomic<std::uint8_t> state_{0};
    bool guestAccepted_ = false;
    std::u16string name_;
    mutable std::mutex nameMutex_;

    const bool isMainThread_ = false;
    std::atomic<bool> loopStarted_{false};
    std::atomic<bool> terminate_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> interrupted_{false};
    mutable std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> calls_;
};

} // namespace vistrel
