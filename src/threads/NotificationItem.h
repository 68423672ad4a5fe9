#pragma once

#include "threads/PCObject.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace vistrel {

class IPCNotifyProxy;

// One notification on its way from a pool thread to the main thread: either a finished action with
// its notification object, or an error that nobody handled on a pool thread.
struct TNotificationItem {
    TPCObject* Sender = nullptr;
    std::shared_ptr<IPCNotifyProxy> Proxy;
    // Set for an error, which the main thread raises again; Proxy is null then.
    std::exception_ptr Error;
    // Expires when the queue the item was pushed into, and so the notifier component that owns it,
    // is destroyed: such an item is dropped instead of delivered to a handler that is gone.
    std::weak_ptr<void> Producer;
    std::uint8_t Flag = 0;
};

} // namespace vistrel
