#pragma once

#include "threads/NotificationItem.h"
#include "threads/PCCustomQueue.h"

#include <memory>

namespace vistrel {

class TNotifierThread;

// The queue through which one producing thread hands notifications to the notifier thread. It is
// known to the notifier thread from construction to destruction; every access happens under the
// notifier thread's lock.
class TNotificationItemQueue : public TPCCustomQueue {
public:
    // Registers with the library's notifier thread; raises EPCThread when the library is not started.
    explicit TNotificationItemQueue(int growthStep);
    // Registers with Notifier (which creates its own exception queue this way).
    TNotificationItemQueue(int growthStep, TNotifierThread& notifier);
    // Unregisters, which discards the items still queued; an error among them is dropped.
    ~TNotificationItemQueue() override;

    void PushItem(const TNotificationItem& item);
    void PushItem(TNotificationItem&& item);
    void PopItem(TNotificationItem& item);

    // Lives as long as the queue; items pushed into the queue carry it.
    std::weak_ptr<void> Token() const { return token_; }

private:
    friend class TNotifierThread;

    TNotifierThread* notifier_ = nullptr;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

} // namespace vistrel
