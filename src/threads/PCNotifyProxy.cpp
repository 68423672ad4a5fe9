/*
 * Gives a notification its handler and queue pointer. Each is read and written under mutex_, so
 * one thread can set them while another reads, and the getters return copies.
 */
#include "threads/PCNotifyProxy.h"

#include <utility>

namespace vistrel {

TPCNotifyProxy::TPCNotifyProxy(const std::u16string& name, const TPCValues& values)
    : TPCNotifyParams(name, values) {}

TPCThreadNotifyEvent TPCNotifyProxy::GetNotifyEvent() const {
    std::lock_guard lock(mutex_);
    return event_;
}

TNotificationItemQueue* TPCNotifyProxy::GetQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void TPCNotifyProxy::SetNotifyEvent(TPCThreadNotifyEvent event) {
    std::lock_guard lock(mutex_);
    event_ = std::move(event);
}

void TPCNotifyProxy::SetQueue(TNotificationItemQueue* queue) {
    std::lock_guard lock(mutex_);
    queue_ = queue;
}

} // namespace vistrel
