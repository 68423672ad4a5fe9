/*
 * Sets and clears each child's parent pointer as children join and leave, and keeps the children's
 * order.
 */
#include "threads/PCCustomParent.h"

#include "threads/PCCustomChild.h"

#include <algorithm>

namespace vistrel {

TPCCustomParent::TPCCustomParent(TPCComponent* owner) : TPCComponent(owner) {}

TPCCustomParent::~TPCCustomParent() {
    Destroying();
    while (!children_.empty()) {
        // Clears the link directly instead of through RemoveChild, so no removal logic runs while
        // the parent is torn down.
        children_.back()->parent_ = nullptr;
        children_.pop_back();
    }
}

void TPCCustomParent::AddChild(TPCCustomChild* child) {
    if (child == nullptr || IndexOf(child) >= 0) {
        return;
    }
    children_.push_back(child);
    child->parent_ = this;
}

void TPCCustomParent::RemoveChild(TPCCustomChild* child) {
    std::erase(children_, child);
    // A child already claimed by another parent keeps that link.
    if (child != nullptr && child->parent_ == this) {
        child->parent_ = nullptr;
    }
}

void TPCCustomParent::Changed() {
    if (onChange_) {
        onChange_(this);
    }
}

int TPCCustomParent::IndexOf(const TPCCustomChild* child) const {
    const auto found = std::find(children_.begin(), children_.end(), child);
    return found == children_.end() ? -1 : static_cast<int>(found - children_.begin());
}

void TPCCustomParent::MoveChild(TPCCustomChild* child, int index) {
    const int from = IndexOf(child);
    if (from < 0 || index < 0 || index >= Count() || from == index) {
        return;
    }
    // Index counts positions after the removal: moving A of A B C D to 2 gives B C A D.
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, child);
}

} // namespace vistrel
