/*
 * A named parameter list that also carries a notify handler and a queue pointer for its
 * notification.
 */
#pragma once

#include "threads/IPCNotifyProxy.h"
#include "threads/PCNotifyParams.h"

#include <mutex>

namespace vistrel {

class TPCNotifyProxy : public TPCNotifyParams, public virtual IPCNotifyProxy {
public:
    TPCNotifyProxy(const std::u16string& name, const TPCValues& values);

    TPCThreadNotifyEvent GetNotifyEvent() const override;
    TNotificationItemQueue* GetQueue() const override;
    void SetNotifyEvent(TPCThreadNotifyEvent event) override;
    void SetQueue(TNotificationItemQueue* queue) override;

private:
    // Guards only event_ and queue_, not the inherited values and name.
    mutable std::mutex mutex_;
    TPCThreadNotifyEvent event_;
    TNotificationItemQueue* queue_ = nullptr;
};

} // namespace vistrel
