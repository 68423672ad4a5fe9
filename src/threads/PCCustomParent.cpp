#include "threads/PCCustomParent.h"

#include "threads/PCCustomChild.h"

#include <algorithm>

namespace vistrel {

TPCCustomParent::TPCCustomParent(TPCComponent* Owner) : TPCComponent(Owner) {}

TPCCustomParent::~TPCCustomParent() {
    Destroying();
    while (!children_.empty()) {
        children_.back()->parent_ = nullptr;
        children_.pop_back();
    }
}

void TPCCustomParent::AddChild(TPCCustomChild* Child) {
    if (Child == nullptr || IndexOf(Child) >= 0) {
        return;
    }
    children_.push_back(Child);
    Child->parent_ = this;
}

void TPCCustomParent::RemoveChild(TPCCustomChild* Child) {
    std::erase(children_, Child);
    if (Child != nullptr && Child->parent_ == this) {
        Child->parent_ = nullptr;
    }
}

void TPCCustomParent::Changed() {
    if (onChange_) {
        onChange_(this);
    }
}

int TPCCustomParent::IndexOf(const TPCCustomChild* Child) const {
    const auto found = std::find(children_.begin(), children_.end(), Child);
    return found == children_.end() ? -1 : static_cast<int>(found - children_.begin());
}

void TPCCustomParent::MoveChild(TPCCustomChild* Child, int Index) {
    const int from = IndexOf(Child);
    if (from < 0 || Index < 0 || Index >= Count() || from == Index) {
        return;
    }
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + Index, Child);
}

} // namespace vistrel
