/*
 * Implements the result object that background work fills in and its caller waits on. done_ and
 * the host thread's result field are read and written under ResultLock. WaitFor registers a waiter
 * and waits alertably. Signal marks the result done and, when someone waits, queues a call on
 * CallerThread that leaves the SignalHandler handler pending there.
 */
#include "threads/PCResultProxy.h"

#include "threads/PCHostThread.h"
#include "threads/PCThreads.h"

namespace vistrel {

TPCResultProxy::TPCResultProxy() : TPCNotifyProxy(u"", {}) {}

bool TPCResultProxy::Done() const {
    std::lock_guard lock(ResultLock());
    return done_;
}

void TPCResultProxy::WaitFor(std::int64_t milliseconds) {
    {
        std::lock_guard lock(ResultLock());
        if (done_) {
            return;
        }
        ++waiters_;
    }
    // The guard lowers waiters_ again however AlertableWait returns, even by an exception.
    struct TLeave {
        std::atomic<int>& Waiters;
        ~TLeave() { --Waiters; }
    } leave{waiters_};
    AlertableWait(milliseconds);
}

void TPCResultProxy::Signal(const std::shared_ptr<TPCHostThread>& callerThread) {
    std::lock_guard lock(ResultLock());
    done_ = true;
    // With no waiter registered, done_ alone is enough: a later WaitFor sees it under the same
    // lock and returns at once.
    if (waiters_ > 0 && callerThread) {
        // Runs on the waiting thread inside its AlertableWait, whose pending handler then ends it.
        callerThread->QueueCall(
            [handler = SignalHandler()] { TPCHostThread::Current()->SetPendingCall(handler); });
    }
}

std::shared_ptr<IPCResultParams> GetResultObject(const std::shared_ptr<TPCHostThread>& hostThread) {
    if (!hostThread) {
        return nullptr;
    }
    std::lock_guard lock(ResultLock());
    std::shared_ptr<IPCResultParams>& result = hostThread->ResultField();
    if (!result) {
        result = std::make_shared<TPCResultProxy>();
    }
    return result;
}

bool HasResultObject(const std::shared_ptr<TPCHostThread>& hostThread) {
    if (!hostThread) {
        return false;
    }
    std::lock_guard lock(ResultLock());
    return hostThread->ResultField() != nullptr;
}

void SetResultParams(const TPCValues& values) {
    GetResultObject(CurrentHostThread())->SetParams(values);
}

} // namespace vistrel
