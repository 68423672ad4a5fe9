#pragma once

#include "threads/IPCParams.h"

#include <string>

namespace vistrel {

// A parameter list with a name: the parameters of a notification and of a completion handler.
class IPCNotifyParams : public virtual IPCParams {
public:
    virtual std::u16string Name() const = 0;
};

} // namespace vistrel
