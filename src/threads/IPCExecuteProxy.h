#pragma once

#include "threads/IPCParams.h"
#include "threads/PCThreadEvents.h"

#include <memory>

namespace vistrel {

// A work item: its values are the work's arguments, and it is the very object the work receives
// as its parameters.
class IPCExecuteProxy : public virtual IPCParams {
public:
    // The pool thread the item was given to.
    virtual TPCHostThread* HostThread() const = 0;
    // The host thread of the thread that handed the work over.
    virtual std::shared_ptr<TPCHostThread> CallerThread() const = 0;
    virtual const TPCCompleteEvent& GetCompleteHandler() const = 0;
    virtual const TPCThreadExecuteEvent& GetExecuteHandler() const = 0;
    virtual const TPCExceptionHandler& GetExceptionHandler() const = 0;
};

} // namespace vistrel
