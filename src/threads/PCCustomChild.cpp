/*
 * Keeps a child's parent link through the parent's AddChild and RemoveChild, which set the child's
 * parent pointer themselves.
 */
#include "threads/PCCustomChild.h"

#include "threads/PCCustomParent.h"

#include <algorithm>

namespace vistrel {

TPCCustomChild::TPCCustomChild(TPCComponent* owner) : TPCComponent(owner) {}

TPCCustomChild::~TPCCustomChild() {
    SetParent(nullptr);
}

void TPCCustomChild::SetParent(TPCCustomParent* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_ != nullptr) {
        parent_->RemoveChild(this);
    }
    if (parent != nullptr) {
        // An AddChild that refuses the child leaves it without a parent, because the old one was
        // already left.
        parent->AddChild(this);
    }
}

int TPCCustomChild::Index() const {
    return parent_ != nullptr ? parent_->IndexOf(this) : -1;
}

void TPCCustomChild::SetIndex(int index) {
    if (parent_ == nullptr || parent_->Count() == 0) {
        return;
    }
    // With three children, index 7 becomes 2 and -1 becomes 0.
    parent_->MoveChild(this, std::clamp(index, 0, parent_->Count() - 1));
}

void TPCCustomChild::Changed() {
    if (onChange_) {
        onChange_(this);
    }
}

} // namespace vistrel
