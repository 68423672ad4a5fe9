/*
 * Adds a name to a TPCParams. name_ belongs to the base, so the constructor body assigns it.
 */
#include "threads/PCNotifyParams.h"

namespace vistrel {

TPCNotifyParams::TPCNotifyParams(const std::u16string& name, const TPCValues& values) : TPCParams(values) {
    name_ = name;
}

std::u16string TPCNotifyParams::Name() const {
    return name_;
}

} // namespace vistrel
