#pragma once

#include <memory>

namespace vistrel {

class IPCExecuteProxy;

// What a pool thread calls back into: the pool that owns it.
class IPCThreadGuest {
public:
    virtual ~IPCThreadGuest() = default;
    // Once per thread before its first work item; false fails the thread.
    virtual bool Prolog() = 0;
    // When a thread whose Prolog succeeded ends.
    virtual void Epilog() = 0;
    // Runs one work item on the calling pool thread.
    virtual void Execute(const std::shared_ptr<IPCExecuteProxy>& workItem) = 0;
};

} // namespace vistrel
