#pragma once

#include <exception>
#include <shared_mutex>
#include <string>

namespace vistrel {

class TPCObject;
class TPCCustomThreadPool;
class TPCCustomThreadedAction;

// What a threaded action uses of the action list it belongs to (its parent, when that is a list).
class IPCThreadedActionList {
public:
    virtual ~IPCThreadedActionList() = default;

    virtual bool Enabled() const = 0;
    // The list's fallback error handler; true when it set Handled.
    virtual bool HandleException(TPCObject* sender, const std::exception& e) = 0;
    // The pool of the category named Name (letter case ignored); raises when there is none.
    virtual TPCCustomThreadPool* FindCategoryPool(const std::u16string& name) = 0;
    // Clears the pool of Action's category when no other action of the list uses that category.
    virtual void ReleaseIfUnused(TPCCustomThreadedAction* action) = 0;
    virtual void Changed() = 0;
    // Taken for writing only.
    virtual std::shared_mutex& WriteLock() = 0;
};

} // namespace vistrel
