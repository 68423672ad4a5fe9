/*
 * Notify may be called on any thread. It finds or creates the queue of the calling host thread and
 * hands the notification to the notifier thread for delivery. All queues sit under one mutex and
 * are freed only in the destructor.
 */
#include "threads/PCCustomNotifier.h"

#include "threads/IPCNotifyProxy.h"
#include "threads/NotificationItemQueue.h"
#include "threads/NotifierThread.h"
#include "threads/PCHostThread.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreads.h"

#include <algorithm>

namespace vistrel {

TPCCustomNotifier::TPCCustomNotifier(TPCComponent* owner) : TPCComponent(owner) {}

TPCCustomNotifier::~TPCCustomNotifier() {
    Destroying();
    std::lock_guard lock(queuesMutex_);
    // Set under the queue lock, so a Notify that gets the lock afterwards returns before touching
    // the cleared queues.
    destroying_ = true;
    queues_.Clear();
}

void TPCCustomNotifier::SetQueueDepth(std::uint16_t depth) {
    // 0 becomes 1 and 600 becomes 500.
    queueDepth_ = std::clamp<std::uint16_t>(depth, 1, 500);
}

void TPCCustomNotifier::SetQueueStrategy(TPCNotifyQueueStrategy strategy) {
    queueStrategy_ =
        strategy == TPCNotifyQueueStrategy::qsDefault ? TPCNotifyQueueStrategy::qsDispose : strategy;
}

int TPCCustomNotifier::QueueCount() const {
    std::lock_guard lock(queuesMutex_);
    return queues_.Count();
}

void TPCCustomNotifier::Notify(TPCObject* sender, const std::shared_ptr<IPCInterface>& resultObject,
                               TPCThreadNotifyEvent event) {
    std::shared_ptr<IPCNotifyProxy> proxy = std::dynamic_pointer_cast<IPCNotifyProxy>(resultObject);
    if (!proxy) {
        throw EPCThread("A notification needs a notification object");
    }
    std::shared_ptr<TPCHostThread> host = CurrentHostThread();
    // Held to the end, so the queue cannot go away under a producer while the notifier is destroyed.
    std::lock_guard lock(queuesMutex_);
    if (destroying_) {
        return;
    }
    // Queues are keyed by the host thread object, so all notifications from one thread share a
    // queue.
    auto* queue = static_cast<TNotificationItemQueue*>(queues_.Find(host.get()));
    if (queue == nullptr) {
        auto created = std::make_unique<TNotificationItemQueue>(10);
        queue = created.get();
        queues_.Put(host.get(), std::move(created));
    }
    TNotificationItem item;
    item.Sender = sender;
    item.Proxy = proxy;
    item.Producer = queue->Token();
    // The proxy gets its queue and event before the item is pushed, because the notifier thread
    // may take the item at once.
    proxy->SetQueue(queue);
    proxy->SetNotifyEvent(std::move(event));
    NotifierThread().PushItem(queue, item);
}

} // namespace vistrel
