#include "threads/PCNotifyParams.h"

namespace vistrel {

TPCNotifyParams::TPCNotifyParams(const std::u16string& Name, const TPCValues& Values) : TPCParams(Values) {
    name_ = Name;
}

std::u16string TPCNotifyParams::Name() const {
    return name_;
}

} // namespace vistrel
