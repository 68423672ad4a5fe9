/*
 * Links components both ways: each keeps the components to tell of its destruction and the ones it
 * watches, so either side can unlink the other when it goes. A component watches its owner from
 * construction.
 */
#include "threads/PCComponent.h"

#include <algorithm>

namespace vistrel {

TPCComponent::TPCComponent(TPCComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->FreeNotification(this);
    }
}

TPCComponent::~TPCComponent() {
    destroying_ = true;
    // Each watcher forgets us, then hears of our end; a watcher may unregister others meanwhile.
    while (!watchers_.empty()) {
        // Popped before the call, so a watcher that unregisters during Notification finds nothing
        // left; the loop rereads the list because it may have changed.
        TPCComponent* watcher = watchers_.back();
        watchers_.pop_back();
        std::erase(watcher->watched_, this);
        watcher->Notification(this, TPCOperation::Remove);
    }
    while (!watched_.empty()) {
        TPCComponent* watched = watched_.back();
        watched_.pop_back();
        std::erase(watched->watchers_, this);
    }
}

void TPCComponent::FreeNotification(TPCComponent* component) {
    if (component == nullptr || component == this ||
        std::find(watchers_.begin(), watchers_.end(), component) != watchers_.end()) {
        return;
    }
    watchers_.push_back(component);
    component->watched_.push_back(this);
}

void TPCComponent::RemoveFreeNotification(TPCComponent* component) {
    std::erase(watchers_, component);
    if (component != nullptr) {
        std::erase(component->watched_, this);
    }
}

void TPCComponent::Notification(TPCComponent* component, TPCOperation operation) {
    // Forgets the owner so Owner never returns a destroyed component.
    if (operation == TPCOperation::Remove && component == owner_) {
        owner_ = nullptr;
    }
}

} // namespace vistrel
