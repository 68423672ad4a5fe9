#pragma once

#include "threads/PCCustomChild.h"
#include "threads/PCCustomNotifier.h"
#include "threads/PCThreadEvents.h"
#include "threads/PCValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vistrel {

class IPCThreadedActionList;
class TPCCustomThreadPool;
class TPCHostThread;
class TPCNotifierEx;
class TPCThreadPool;

// Runs OnExecute on a pool thread with the values given to ExecuteWith, then OnAfterExecute on the
// main thread with the results the work handed back (SetResultParams); OnException runs on the pool
// thread when the work fails. The work runs on a private pool of Fanout threads, or, in an action
// list and when asked, on the shared pool of the action's category. The setters, Execute and the
// destructor belong to the thread that owns the action (the main thread).
class TPCCustomThreadedAction : public TPCCustomChild {
public:
    explicit TPCCustomThreadedAction(TPCComponent* owner = nullptr);
    // Leaves its list and stops the pool's threads, waiting for work that is running to end. A
    // completion not yet delivered is dropped.
    ~TPCCustomThreadedAction() override;

    std::shared_ptr<TPCHostThread> Execute();
    // The thread that took the work, or null when the action did not start: list or action
    // disabled, no OnExecute, Fanout items running already, or no idle thread. Nothing is queued.
    std::shared_ptr<TPCHostThread> ExecuteWith(const TPCValues& values);
    bool CanStart() const;

    // The pool the action uses; the private pool is created on first need.
    TPCCustomThreadPool* ThreadPool();

    const std::u16string& Category() const { return category_; }
    void SetCategory(const std::u16string& category);
    // False when the action has no list.
    bool CategoryThreadPool() const;
    void SetCategoryThreadPool(bool value);
    bool Enabled() const { return enabled_.load(); }
    virtual void SetEnabled(bool value);
    std::uint8_t Fanout() const;
    // Kept within 1 ... 20.
    void SetFanout(std::uint8_t fanout);
    std::uint16_t QueueDepth() const;
    void SetQueueDepth(std::uint16_t depth);
    TPCNotifyQueueStrategy QueueStrategy() const;
    void SetQueueStrategy(TPCNotifyQueueStrategy strategy);
    // Items of this action running now.
    int Running() const { return running_.load(); }

    void SetOnExecute(TPCThreadExecuteEvent handler);
    void SetOnAfterExecute(TPCThreadNotifyEvent handler);
    void SetOnException(TPCThreadExceptionEvent handler);
    // Kept and forwarded from the notifier; no operation fires it.
    void SetOnNotify(TPCThreadNotifyEvent handler);
    TPCThreadNotifyEvent OnNotify() const;

protected:
    // Called with the acquired thread before the hand-over; false gives the thread back unused.
    virtual bool BeforeExecute(const std::shared_ptr<TPCHostThread>& hostThread);
    void Notification(TPCComponent* component, TPCOperation operation) override;
    // Disables the action and stops and frees its private pool.
    void ShutDown();
    // The list the action belongs to, if its parent is one.
    IPCThreadedActionList* List() const;

private:
    // Shuts its actions down when its owner goes.
    friend class TPCCustomThreadedActionList;

    void ActionExecute(const std::shared_ptr<IPCParams>& params);
    void ActionComplete(const std::shared_ptr<TPCHostThread>& callerThread);
    void ActionException(TPCObject* sender, const std::exception& e, bool& handled);

    std::u16string category_;
    bool categoryThreadPool_ = false;
    std::atomic<bool> enabled_{true};
    std::atomic<int> running_{0};
    std::uint8_t fanout_ = 1;
    std::unique_ptr<TPCNotifierEx> notifier_;

    mutable std::mutex handlersMutex_;
    TPCThreadNotifyEvent onAfterExecute_;
    TPCThreadExceptionEvent onException_;
    TPCThreadExecuteEvent onExecute_;
    TPCThreadNotifyEvent onNotify_;

    std::unique_ptr<TPCThreadPool> privatePool_;
};

} // namespace vistrel
