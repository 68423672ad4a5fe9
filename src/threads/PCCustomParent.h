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
    explicit TPCCustomParent(TPCComponent* Owner = nullptr);
    ~TPCCustomParent() override;

    virtual void AddChild(TPCCustomChild* Child);
    virtual void RemoveChild(TPCCustomChild* Child);
    // Fires OnChange.
    virtual void Changed();

    int Count() const { return static_cast<int>(children_.size()); }
    TPCCustomChild* Child(int Index) const { return children_.at(static_cast<std::size_t>(Index)); }
    int IndexOf(const TPCCustomChild* Child) const;
    // Moves Child to Index, which must lie within the list.
    void MoveChild(TPCCustomChild* Child, int Index);

    void SetOnChange(TPCNotifyEvent Handler) { onChange_ = std::move(Handler); }

private:
    std::vector<TPCCustomChild*> children_;
    TPCNotifyEvent onChange_;
};

} // namespace vistrel
