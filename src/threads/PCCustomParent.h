#pragma once

#include "threads/PCComponent.h"
#include "threads/PCThreadEvents.h"

#include <vector>

namespace vistrel {

class TPCCustomChild;

// A component with an ordered list of child components (the order is the children's Index). It does
// not own its children; when it goes, they are left without a parent.
class TPCCustomParent : public TPCComponent {
public:
    explicit TPCCustomParent(TPCComponent* owner = nullptr);
    ~TPCCustomParent() override;

    virtual void AddChild(TPCCustomChild* child);
    virtual void RemoveChild(TPCCustomChild* child);
    // Fires OnChange.
    virtual void Changed();

    int Count() const { return static_cast<int>(children_.size()); }
    TPCCustomChild* Child(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    int IndexOf(const TPCCustomChild* child) const;
    // Moves Child to Index, which must lie within the list.
    void MoveChild(TPCCustomChild* child, int index);

    void SetOnChange(TPCNotifyEvent handler) { onChange_ = std::move(handler); }

private:
    std::vector<TPCCustomChild*> children_;
    TPCNotifyEvent onChange_;
};

} // namespace vistrel
