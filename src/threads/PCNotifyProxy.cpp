#include "threads/PCNotifyProxy.h"

#include <utility>

namespace vistrel {

TPCNotifyProxy::TPCNotifyProxy(const std::u16string& Name, const TPCValues& Values)
    : TPCNotifyParams(Name, Values) {}

TPCThreadNotifyEvent TPCNotifyProxy::GetNotifyEvent() const {
    std::lock_guard lock(mutex_);
    return event_;
}

TNotificationItemQueue* TPCNotifyProxy::GetQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void TPCNotifyProxy::SetNotifyEvent(TPCThreadNotifyEvent Event) {
    std::lock_guard lock(mutex_);
    event_ = std::move(Event);
}

void TPCNotifyProxy::SetQueue(TNotificationItemQueue* Queue) {
    std::lock_guard lock(mutex_);
    queue_ = Queue;
}

} // namespace vistrel
