#pragma once

#include "threads/IPCInterface.h"

namespace vistrel {

// A handler that an asynchronous call leaves on its thread for the thread's AlertableWait to run.
class IPCAPCHandler : public virtual IPCInterface {
public:
    // True when the waiting thread goes on waiting.
    virtual bool HandleCall() = 0;
};

} // namespace vistrel
