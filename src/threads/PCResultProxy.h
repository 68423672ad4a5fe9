#pragma once

#include "threads/IPCResultParams.h"
#include "threads/PCNotifyProxy.h"
#include "threads/PCValue.h"

#include <atomic>
#include <memory>

namespace vistrel {

class TPCHostThread;

// The result object of a work item. The waiter registers under the library's result lock, the same
// lock Signal takes, so a signal is never lost between the test of done and the wait.
class TPCResultProxy : public TPCNotifyProxy, public virtual IPCResultParams {
public:
    TPCResultProxy();

    void WaitFor(std::int64_t milliseconds) override;
    void Signal(const std::shared_ptr<TPCHostThread>& callerThread) override;

    bool Done() const;
    int Waiters() const { return waiters_.load(); }

private:
    std::atomic<int> waiters_{0};
    bool done_ = false;
};

// The result object of the work item running on HostThread, created on first request; null when
// HostThread is null.
std::shared_ptr<IPCResultParams> GetResultObject(const std::shared_ptr<TPCHostThread>& hostThread);

// Whether the work item running on HostThread has asked for its result object.
bool HasResultObject(const std::shared_ptr<TPCHostThread>& hostThread);

// Called from inside background work: hands Values to the completion handler as its parameters.
void SetResultParams(const TPCValues& values);

} // namespace vistrel
