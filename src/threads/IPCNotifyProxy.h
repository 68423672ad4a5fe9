#pragma once

#include "threads/IPCInterface.h"
#include "threads/PCThreadEvents.h"

namespace vistrel {

class TNotificationItemQueue;

// A notification on its way to the main thread: the completion handler it is for and the queue it
// travels through.
class IPCNotifyProxy : public virtual IPCInterface {
public:
    virtual TPCThreadNotifyEvent GetNotifyEvent() const = 0;
    virtual TNotificationItemQueue* GetQueue() const = 0;
    virtual void SetNotifyEvent(TPCThreadNotifyEvent event) = 0;
    virtual void SetQueue(TNotificationItemQueue* queue) = 0;
};

} // namespace vistrel
