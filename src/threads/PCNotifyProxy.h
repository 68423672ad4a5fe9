#pragma once

#include "threads/IPCNotifyProxy.h"
#include "threads/PCNotifyParams.h"

#include <mutex>

namespace vistrel {

class TPCNotifyProxy : public TPCNotifyParams, public virtual IPCNotifyProxy {
public:
    TPCNotifyProxy(const std::u16string& Name, const TPCValues& Values);

    TPCThreadNotifyEvent GetNotifyEvent() const override;
    TNotificationItemQueue* GetQueue() const override;
    void SetNotifyEvent(TPCThreadNotifyEvent Event) override;
    void SetQueue(TNotificationItemQueue* Queue) override;

private:
    mutable std::mutex mutex_;
    TPCThreadNotifyEvent event_;
    TNotificationItemQueue* queue_ = nullptr;
};

} // namespace vistrel
