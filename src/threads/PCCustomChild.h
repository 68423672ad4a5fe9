#pragma once

#include "threads/PCComponent.h"
#include "threads/PCThreadEvents.h"

namespace vistrel {

class TPCCustomParent;

// A component that can belong to a parent, such as a threaded action in an action list.
class TPCCustomChild : public TPCComponent {
public:
    explicit TPCCustomChild(TPCComponent* owner = nullptr);
    // Leaves its parent.
    ~TPCCustomChild() override;

    TPCCustomParent* Parent() const { return parent_; }
    void SetParent(TPCCustomParent* parent);

    // Position among the parent's children; -1 without a parent.
    int Index() const;
    // Moves the child to Index, kept within the parent's children; nothing without a parent.
    virtual void SetIndex(int index);

    // Fires OnChange.
    virtual void Changed();
    void SetOnChange(TPCNotifyEvent handler) { onChange_ = std::move(handler); }

private:
    friend class TPCCustomParent;

    TPCNotifyEvent onChange_;
    TPCCustomParent* parent_ = nullptr;
};

} // namespace vistrel
