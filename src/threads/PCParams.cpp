#include "threads/PCParams.h"

#include "threads/PCParamErrors.h"

namespace vistrel {

namespace {

[[noreturn]] void RaiseBoundsExceeded() {
    throw EParamExceedsBounds("Params bounds exceeded");
}

} // namespace

TPCParams::TPCParams(const TPCValues& Values) {
    SetParams(Values);
}

TPCParams::~TPCParams() = default;

void TPCParams::GetParams(int StartIndex, std::vector<const TPCValue*>& Values) const {
    Values.clear();
    if (StartIndex < 0) {
        StartIndex = 0;
    }
    for (int i = StartIndex; i < Count(); ++i) {
        Values.push_back(&values_[static_cast<std::size_t>(i)]);
    }
}

void TPCParams::Clear() {
    values_.clear();
}

void TPCParams::SetParams(const TPCValues& Values) {
    // Copy first, so a failing copy leaves the old content in place.
    TPCValues copy(Values);
    values_.swap(copy);
}

int TPCParams::Count() const {
    return static_cast<int>(values_.size());
}

TPCParam& TPCParams::Param(int Index) {
    if (Index < 0 || Index >= Count()) {
        RaiseBoundsExceeded();
    }
    if (!param_) {
        param_ = std::make_unique<TPCParam>(*this);
    }
    param_->index_ = Index;
    return *param_;
}

const TPCValue& TPCParams::Value(int Index) const {
    if (Index < 0 || Index >= Count()) {
        RaiseBoundsExceeded();
    }
    return values_[static_cast<std::size_t>(Index)];
}

} // namespace vistrel
