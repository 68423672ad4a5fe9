#pragma once

#include "threads/IPCNotifyParams.h"
#include "threads/PCParams.h"

namespace vistrel {

// A named parameter list: the base of notification and result objects.
class TPCNotifyParams : public TPCParams, public virtual IPCNotifyParams {
public:
    TPCNotifyParams(const std::u16string& name, const TPCValues& values);

    std::u16string Name() const override;
};

} // namespace vistrel
