#pragma once

#include "threads/IPCNotifyParams.h"

#include <cstdint>
#include <memory>

namespace vistrel {

class TPCHostThread;

// The result of one work item: filled by the work, delivered to the completion handler as its
// parameters, and able to wake the thread that handed the work over and waits for it.
class IPCResultParams : public virtual IPCNotifyParams {
public:
    // Returns when the result has been signalled or the time is up. Must be called on the thread
    // that handed the work over; a wait on another thread ends only by its time. Errors are those
    // of AlertableWait.
    virtual void WaitFor(std::int64_t milliseconds) = 0;
    // Marks the result done and wakes CallerThread if it waits.
    virtual void Signal(const std::shared_ptr<TPCHostThread>& callerThread) = 0;
};

} // namespace vistrel
