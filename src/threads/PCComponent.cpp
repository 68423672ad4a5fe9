#include "threads/PCComponent.h"

#include <algorithm>

namespace vistrel {

TPCComponent::TPCComponent(TPCComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) {
        owner_->FreeNotification(this);
    }
}

TPCComponent::~TPCComponent() {
    destroying_ = true;
    // Each watcher forgets us, then hears of our end; a watcher may unregister others meanwhile.
    while (!watchers_.empty()) {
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

void TPCComponent::FreeNotification(TPCComponent* Component) {
    if (Component == nullptr || Component == this ||
        std::find(watchers_.begin(), watchers_.end(), Component) != watchers_.end()) {
        return;
    }
    watchers_.push_back(Component);
    Component->watched_.push_back(this);
}

void TPCComponent::RemoveFreeNotification(TPCComponent* Component) {
    std::erase(watchers_, Component);
    if (Component != nullptr) {
        std::erase(Component->watched_, this);
    }
}

void TPCComponent::Notification(TPCComponent* Component, TPCOperation Operation) {
    if (Operation == TPCOperation::Remove && Component == owner_) {
        owner_ = nullptr;
    }
}

} // namespace vistrel
