#pragma once

#include "threads/PCObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

enum class TPCOperation { Insert, Remove };

// The little of a component model that notifiers, pools and actions need: a name, a tag, an owner
// that is watched, and destruction notices. An owner does not free its components: their lifetime
// is C++ ownership; the owner's destruction is announced to them through Notification. Components
// are used on their owner's thread.
class TPCComponent : public TPCObject {
public:
    explicit TPCComponent(TPCComponent* owner = nullptr);
    ~TPCComponent() override;
    TPCComponent(const TPCComponent&) = delete;
    TPCComponent& operator=(const TPCComponent&) = delete;

    TPCComponent* Owner() const { return owner_; }
    const std::u16string& Name() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }
    bool IsSubComponent() const { return subComponent_; }
    void SetSubComponent(bool value) { subComponent_ = value; }
    bool IsDestroying() const { return destroying_; }

    // Component is told (Notification with Remove) when this component is destroyed.
    void FreeNotification(TPCComponent* component);
    void RemoveFreeNotification(TPCComponent* component);

protected:
    // Told that Component (a watched one, or the owner) is going away.
    virtual void Notification(TPCComponent* component, TPCOperation operation);
    // Marks the component as being destroyed; derived destructors call it first.
    void Destroying() { destroying_ = true; }

private:
    TPCComponent* owner_ = nullptr;
    std::u16string name_;
    std::intptr_t tag_ = 0;
    bool subComponent_ = false;
    bool destroying_ = false;
    // Components to tell of our destruction, and components whose destruction we are told of.
    std::vector<TPCComponent*> watchers_;
    std::vector<TPCComponent*> watched_;
};

} // namespace vistrel
