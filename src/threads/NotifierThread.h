#pragma once

#include "threads/NotificationItem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vistrel {

class IMainThreadQueue;
class TNotificationItemQueue;

// The one thread that carries notifications from the per-thread queues to the main thread. Queues
// are served in turn, the oldest item of each first, so items of one queue arrive in the order they
// were pushed. Instead of polling, the thread sleeps until an item is pushed, and each item is posted
// to the main thread at once.
class TNotifierThread {
public:
    // Creates the exception queue and starts the thread; returns once the thread runs.
    explicit TNotifierThread(IMainThreadQueue& mainThreadQueue);
    // Stops the thread; notifications posted but not yet delivered are dropped (their objects
    // released, no handler run), and queues still registered are left unregistered.
    ~TNotifierThread();
    TNotifierThread(const TNotifierThread&) = delete;
    TNotifierThread& operator=(const TNotifierThread&) = delete;

    void AddQueue(TNotificationItemQueue* queue);
    // Discards the items still in Queue, releasing their objects, and unregisters it.
    void RemoveQueue(TNotificationItemQueue* queue);
    void PushItem(TNotificationItemQueue* queue, const TNotificationItem& item);
    // Hands Item over whole, so the pushing thread keeps no reference to what it carries.
    void PushItem(TNotificationItemQueue* queue, TNotificationItem&& item);

    TNotificationItemQueue& ExceptionQueue() { return *exceptionQueue_; }
    int QueueCount() const;
    // Starts at 1 when the thread runs and grows after every pause.
    std::uint32_t Heartbeat() const { return heartbeat_.load(); }

private:
    struct TPosted;

    void Run();
    bool TakeNextItem(TNotificationItem& item);
    void Post(TNotificationItem item);
    static void DeliverNext(TPosted& posted);

    IMainThreadQueue& mainThreadQueue_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::vector<TNotificationItemQueue*> queues_;
    std::unique_ptr<TNotificationItemQueue> exceptionQueue_;
    std::size_t nextQueue_ = 0;
    bool pushed_ = false;
    bool terminate_ = false;
    bool running_ = false;
    std::atomic<std::uint32_t> heartbeat_{0};
    std::shared_ptr<TPosted> posted_;
    std::thread thread_;
};

// The library's notifier thread; raises EPCThread when the library is not started.
TNotifierThread& NotifierThread();
// Null when the library is not started.
TNotifierThread* NotifierThreadIfStarted();

// Hands an error that nobody handled on a pool thread to the main thread, where it is raised again
// and shown by the application's exception handler. Post it after the catch block that caught it:
// the error object then has no owner left on the posting thread.
void PostException(std::exception_ptr error);

} // namespace vistrel
