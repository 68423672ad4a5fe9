#pragma once

#include "threads/PCComponent.h"
#include "threads/PCIndexedObjectList.h"
#include "threads/PCThreadEvents.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vistrel {

class IPCInterface;

enum class TPCNotifyQueueStrategy : std::uint8_t { qsDispose = 0, qsWait = 1, qsDefault = 2 };

// The producer side of notifications: each producing thread gets a queue of its own, which lives
// until the notifier is destroyed. QueueDepth and QueueStrategy are kept and reported only: the
// queues neither block nor discard, they grow.
class TPCCustomNotifier : public TPCComponent {
public:
    explicit TPCCustomNotifier(TPCComponent* owner = nullptr);
    // Frees the queues; notifications not yet delivered are dropped with them.
    ~TPCCustomNotifier() override;

    // On the thread that ran the work: sends ResultObject (a notification object) to the main
    // thread, where Event runs with Sender and the object as parameters. Does nothing while the
    // notifier is being destroyed.
    void Notify(TPCObject* sender, const std::shared_ptr<IPCInterface>& resultObject,
                TPCThreadNotifyEvent event);

    std::uint16_t QueueDepth() const { return queueDepth_; }
    // Kept within 1 ... 500.
    void SetQueueDepth(std::uint16_t depth);
    TPCNotifyQueueStrategy QueueStrategy() const { return queueStrategy_; }
    // qsDefault is stored as qsDispose.
    void SetQueueStrategy(TPCNotifyQueueStrategy strategy);

    // Kept for the owner; no operation fires it.
    const TPCThreadNotifyEvent& OnNotify() const { return onNotify_; }
    void SetOnNotify(TPCThreadNotifyEvent handler) { onNotify_ = std::move(handler); }

    int QueueCount() const;

private:
    std::atomic<bool> destroying_{false};
    TPCThreadNotifyEvent onNotify_;
    // Producing host thread to its queue; producers run on several threads at once.
    TPCIndexedObjectList queues_;
    mutable std::mutex queuesMutex_;
    std::uint16_t queueDepth_ = 10;
    TPCNotifyQueueStrategy queueStrategy_ = TPCNotifyQueueStrategy::qsDispose;
};

} // namespace vistrel
