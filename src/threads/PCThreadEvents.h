#pragma once

#include "threads/PCObject.h"

#include <exception>
#include <functional>
#include <memory>

namespace vistrel {

class IPCParams;
class IPCNotifyParams;
class TPCHostThread;

// Event handlers: callables, called synchronously; an empty one is skipped.

// A plain notice (Sender).
using TPCNotifyEvent = std::function<void(TPCObject* sender)>;
// Per-thread start and end handlers of a pool.
using TPCThreadEvent = std::function<void(TPCObject* sender)>;
// Background work, run on a pool thread with the arguments it was given.
using TPCThreadExecuteEvent =
    std::function<void(TPCObject* sender, const std::shared_ptr<IPCParams>& params)>;
// Completion and notification handlers, run on the main thread.
using TPCThreadNotifyEvent =
    std::function<void(TPCObject* sender, const std::shared_ptr<IPCNotifyParams>& params)>;
// Error handlers, run on the pool thread; setting Handled keeps the error from being shown.
using TPCThreadExceptionEvent =
    std::function<void(TPCObject* sender, const std::exception& e, bool& handled)>;
// Run on the pool thread after the work returned, with the host thread that handed the work over.
using TPCCompleteEvent = std::function<void(const std::shared_ptr<TPCHostThread>& callerThread)>;

// An error handler together with the object it belongs to, which it receives as Sender.
struct TPCExceptionHandler {
    TPCObject* Object = nullptr;
    TPCThreadExceptionEvent Code;

    explicit operator bool() const { return static_cast<bool>(Code); }
};

} // namespace vistrel
