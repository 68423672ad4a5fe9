/*
 * Wraps TPCCustomQueue so that it stores TNotificationItem values, and ties each queue's lifetime
 * to a notifier thread. Construction registers the queue with the notifier, and destruction
 * unregisters it.
 */
#include "threads/NotificationItemQueue.h"

#include "threads/NotifierThread.h"

#include <utility>

namespace vistrel {

TNotificationItemQueue::TNotificationItemQueue(int growthStep)
    : TNotificationItemQueue(growthStep, NotifierThread()) {}

TNotificationItemQueue::TNotificationItemQueue(int growthStep, TNotifierThread& notifier)
    : TPCCustomQueue(sizeof(TNotificationItem), growthStep, &TPCQueueItemType::Of<TNotificationItem>()) {
    notifier.AddQueue(this);
}

TNotificationItemQueue::~TNotificationItemQueue() {
    // notifier_ is null once the notifier's destructor has cleared it, and then there is nothing
    // to unregister from.
    if (notifier_ != nullptr) {
        notifier_->RemoveQueue(this);
    }
    // Items are left only when the notifier thread went first.
    while (!IsEmpty()) {
        // Popping into a local releases each item's references as the local goes out of scope.
        TNotificationItem item;
        PopItem(item);
    }
}

void TNotificationItemQueue::PushItem(const TNotificationItem& item) {
    *static_cast<TNotificationItem*>(Push()) = item;
}

void TNotificationItemQueue::PushItem(TNotificationItem&& item) {
    *static_cast<TNotificationItem*>(Push()) = std::move(item);
}

void TNotificationItemQueue::PopItem(TNotificationItem& item) {
    Pop(&item);
}

} // namespace vistrel
