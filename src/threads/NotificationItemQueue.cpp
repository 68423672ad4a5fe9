#include "threads/NotificationItemQueue.h"

#include "threads/NotifierThread.h"

#include <utility>

namespace vistrel {

TNotificationItemQueue::TNotificationItemQueue(int GrowthStep)
    : TNotificationItemQueue(GrowthStep, NotifierThread()) {}

TNotificationItemQueue::TNotificationItemQueue(int GrowthStep, TNotifierThread& Notifier)
    : TPCCustomQueue(sizeof(TNotificationItem), GrowthStep, &TPCQueueItemType::Of<TNotificationItem>()) {
    Notifier.AddQueue(this);
}

TNotificationItemQueue::~TNotificationItemQueue() {
    if (notifier_ != nullptr) {
        notifier_->RemoveQueue(this);
    }
    // Items are left only when the notifier thread went first.
    while (!IsEmpty()) {
        TNotificationItem item;
        PopItem(item);
    }
}

void TNotificationItemQueue::PushItem(const TNotificationItem& Item) {
    *static_cast<TNotificationItem*>(Push()) = Item;
}

void TNotificationItemQueue::PushItem(TNotificationItem&& Item) {
    *static_cast<TNotificationItem*>(Push()) = std::move(Item);
}

void TNotificationItemQueue::PopItem(TNotificationItem& Item) {
    Pop(&Item);
}

} // namespace vistrel
