/*
 * Holds the values of a parameter list and one accessor object, which Param creates on first use
 * and repositions on every call.
 */
#include "threads/PCParams.h"

#include "threads/PCParamErrors.h"

namespace vistrel {

namespace {

[[noreturn]] void RaiseBoundsExceeded() {
    throw EParamExceedsBounds("Params bounds exceeded");
}

} // namespace

TPCParams::TPCParams(const TPCValues& values) {
    SetParams(values);
}

TPCParams::~TPCParams() = default;

// A negative StartIndex counts as 0, and one at or past Count gives an empty Values. The pointers
// last until SetParams or Clear replaces the values.
void TPCParams::GetParams(int startIndex, std::vector<const TPCValue*>& values) const {
    values.clear();
    if (startIndex < 0) {
        startIndex = 0;
    }
    for (int i = startIndex; i < Count(); ++i) {
        values.push_back(&values_[static_cast<std::size_t>(i)]);
    }
}

void TPCParams::Clear() {
    values_.clear();
}

void TPCParams::SetParams(const TPCValues& values) {
    // Copy first, so a failing copy leaves the old content in place.
    TPCValues copy(values);
    values_.swap(copy);
}

int TPCParams::Count() const {
    return static_cast<int>(values_.size());
}

TPCParam& TPCParams::Param(int index) {
    if (index < 0 || index >= Count()) {
        RaiseBoundsExceeded();
    }
    if (!param_) {
        param_ = std::make_unique<TPCParam>(*this);
    }
    // Every call moves the same accessor, so references taken from Param(0) and then Param(1) both
    // read index 1.
    param_->index_ = index;
    return *param_;
}

const TPCValue& TPCParams::Value(int index) const {
    if (index < 0 || index >= Count()) {
        RaiseBoundsExceeded();
    }
    return values_[static_cast<std::size_t>(index)];
}

} // namespace vistrel
