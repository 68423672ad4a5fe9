/*
 * Drives one threaded action from its start request to the delivery of its results. ExecuteWith
 * checks the list, the action and the running count. It then picks either the list's category pool
 * or the action's own private pool, takes an idle thread from it and hands that thread three
 * callbacks. ActionExecute runs OnExecute on the pool thread, ActionException routes a failure to
 * OnException and then to the list, and ActionComplete passes the results to the notifier for
 * OnAfterExecute. The handler fields are read and written only under handlersMutex_, because pool
 * threads read them while the owning thread may set them.
 */
#include "threads/PCCustomThreadedAction.h"

#include "threads/IPCThreadedActionList.h"
#include "threads/PCCustomParent.h"
#include "threads/PCHostThread.h"
#include "threads/PCNotifierEx.h"
#include "threads/PCResultProxy.h"
#include "threads/PCText.h"
#include "threads/PCThreadPool.h"

#include <algorithm>

namespace vistrel {

TPCCustomThreadedAction::TPCCustomThreadedAction(TPCComponent* owner)
    : TPCCustomChild(owner), notifier_(std::make_unique<TPCNotifierEx>()) {
    // qsWait is only the starting queue strategy; SetQueueStrategy can change it later.
    notifier_->SetQueueStrategy(TPCNotifyQueueStrategy::qsWait);
    // The notifier asks OnNotify for the current handler on each call, so a handler set later, or
    // cleared by ShutDown, takes effect for later notifications.
    notifier_->SetOnNotify([this](TPCObject* sender, const std::shared_ptr<IPCNotifyParams>& params) {
        if (const TPCThreadNotifyEvent handler = OnNotify()) {
            handler(sender, params);
        }
    });
}

// The notifier is freed last because stopping the private pool waits for running work, and the
// completion of that work still calls notifier_->Notify.
TPCCustomThreadedAction::~TPCCustomThreadedAction() {
    Destroying();
    // Leaving the list first makes List() null for the rest of teardown, so ShutDown below runs as
    // for an action outside any list.
    SetParent(nullptr);
    ShutDown();
    notifier_.reset();
}

IPCThreadedActionList* TPCCustomThreadedAction::List() const {
    return dynamic_cast<IPCThreadedActionList*>(Parent());
}

std::shared_ptr<TPCHostThread> TPCCustomThreadedAction::Execute() {
    return ExecuteWith({});
}

// Example: with Fanout 2 and two items already inside ActionExecute, the action cannot start. In
// category mode the shared pool must also report a free slot. running_ counts an item only while
// its OnExecute runs.
bool TPCCustomThreadedAction::CanStart() const {
    if (running_.load() >= Fanout()) {
        return false;
    }
    if (CategoryThreadPool()) {
        // CategoryThreadPool() is true only with a list, so List() is not null here.
        TPCCustomThreadPool* pool = List()->FindCategoryPool(category_);
        return pool != nullptr && pool->Available();
    }
    return true;
}

std::shared_ptr<TPCHostThread> TPCCustomThreadedAction::ExecuteWith(const TPCValues& values) {
    IPCThreadedActionList* list = List();
    // A missing list counts as enabled; only a list that is present and disabled blocks the start.
    if ((list != nullptr && !list->Enabled()) || !Enabled() || !CanStart()) {
        return nullptr;
    }
    {
        // Without OnExecute there is nothing to run, so no thread is taken.
        std::lock_guard lock(handlersMutex_);
        if (!onExecute_) {
            return nullptr;
        }
    }
    TPCCustomThreadPool* pool = ThreadPool();
    if (pool == nullptr) {
        return nullptr;
    }
    std::u16string threadName = Name();
    // Threads of a shared category pool are named after the category rather than this action, with
    // an empty category named "(Default)".
    if (CategoryThreadPool()) {
        threadName = category_.empty() ? u"(Default)" : category_;
    }
    std::shared_ptr<TPCHostThread> thread;
    // On success the thread comes back with its lock held, so it cannot start anything until that
    // lock is released.
    if (!pool->AcquireThread(thread, threadName)) {
        return nullptr;
    }
    // Releases that lock on every way out below, including a false BeforeExecute and an exception
    // from Execute. The pool thread begins the item only once this last release leaves the lock
    // free.
    struct TRelease {
        TPCHostThread& Thread;
        ~TRelease() { Thread.ReleaseLock(); }
    } release{*thread};
    if (!BeforeExecute(thread)) {
        return nullptr;
    }
    // The three callbacks capture this, which is why the destructor stops the pool, and so waits
    // for running work, before the action is gone.
    thread->Execute(
        values,
        TPCExceptionHandler{this, [this](TPCObject* sender, const std::exception& e,
                                         bool& handled) { ActionException(sender, e, handled); }},
        [this](TPCObject*, const std::shared_ptr<IPCParams>& params) { ActionExecute(params); },
        [this](const std::shared_ptr<TPCHostThread>& callerThread) { ActionComplete(callerThread); });
    return thread;
}

bool TPCCustomThreadedAction::BeforeExecute(const std::shared_ptr<TPCHostThread>&) {
    return true;
}

// Runs on the pool thread. TLeave brings running_ back down even when OnExecute throws, so a
// failed item does not stay counted against Fanout.
void TPCCustomThreadedAction::ActionExecute(const std::shared_ptr<IPCParams>& params) {
    ++running_;
    struct TLeave {
        std::atomic<int>& Running;
        ~TLeave() { --Running; }
    } leave{running_};
    // The handler is copied under the lock and called outside it, so OnExecute may itself call the
    // setters without deadlocking on handlersMutex_.
    TPCThreadExecuteEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onExecute_;
    }
    if (handler) {
        handler(this, params);
    }
}

void TPCCustomThreadedAction::ActionComplete(const std::shared_ptr<TPCHostThread>& callerThread) {
    // Runs on the pool thread after the work; the result object is looked up for this host thread,
    // not for callerThread.
    const std::shared_ptr<TPCHostThread> host = TPCHostThread::Current();
    // TSignal signals the caller through the result object at scope exit. This happens whether or
    // not OnAfterExecute is set, and even if Notify throws.
    struct TSignal {
        const std::shared_ptr<TPCHostThread>& Host;
        const std::shared_ptr<TPCHostThread>& Caller;
        ~TSignal() {
            if (HasResultObject(Host)) {
                GetResultObject(Host)->Signal(Caller);
            }
        }
    } signal{host, callerThread};
    TPCThreadNotifyEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onAfterExecute_;
    }
    if (handler) {
        // The notifier delivers the handler with the results to the main thread, subject to
        // QueueStrategy and QueueDepth.
        notifier_->Notify(this, GetResultObject(host), handler);
    }
}

// The action's OnException is asked first; the list's HandleException is consulted only if handled
// is still false afterwards.
void TPCCustomThreadedAction::ActionException(TPCObject* sender, const std::exception& e, bool& handled) {
    TPCThreadExceptionEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onException_;
    }
    if (handler) {
        handler(sender, e, handled);
    }
    if (!handled) {
        if (IPCThreadedActionList* list = List()) {
            handled = list->HandleException(sender, e);
        }
    }
}

TPCCustomThreadPool* TPCCustomThreadedAction::ThreadPool() {
    if (CategoryThreadPool()) {
        return List()->FindCategoryPool(category_);
    }
    // Created on first need with this action as owner, taking the fanout and OnException current
    // at that moment. SetFanout and SetOnException keep them in step afterwards.
    if (!privatePool_) {
        privatePool_ = std::make_unique<TPCThreadPool>(this);
        privatePool_->SetSubComponent(true);
        privatePool_->SetName(u"ThreadPool");
        privatePool_->SetFanout(fanout_);
        std::lock_guard lock(handlersMutex_);
        privatePool_->SetOnException(onException_);
    }
    return privatePool_.get();
}

void TPCCustomThreadedAction::SetCategory(const std::u16string& category) {
    // A name equal under SameText counts as no change, so nothing is released or reported.
    if (SameText(category, category_)) {
        return;
    }
    if (IPCThreadedActionList* list = List()) {
        // Raises for a category the list does not have, leaving everything as it was.
        list->FindCategoryPool(category);
        list->ReleaseIfUnused(this);
        category_ = category;
        list->Changed();
    } else {
        category_ = category;
    }
}

bool TPCCustomThreadedAction::CategoryThreadPool() const {
    return categoryThreadPool_ && List() != nullptr;
}

void TPCCustomThreadedAction::SetCategoryThreadPool(bool value) {
    if (value == categoryThreadPool_) {
        return;
    }
    categoryThreadPool_ = value;
    // The private pool is dropped only when the action is in a list. Without one,
    // CategoryThreadPool() stays false and the private pool is still used.
    if (value && List() != nullptr) {
        privatePool_.reset();
    }
}

void TPCCustomThreadedAction::SetEnabled(bool value) {
    enabled_ = value;
}

std::uint8_t TPCCustomThreadedAction::Fanout() const {
    // Once a private pool exists, its own fanout is reported. Otherwise the stored value is
    // returned, which is also what limits a category-pool action in CanStart.
    if (CategoryThreadPool() || !privatePool_) {
        return fanout_;
    }
    return privatePool_->Fanout();
}

void TPCCustomThreadedAction::SetFanout(std::uint8_t fanout) {
    // Example: 0 becomes 1 and 50 becomes 20. Outside category mode this also creates the private
    // pool if needed and passes the value on to it.
    fanout_ = std::clamp<std::uint8_t>(fanout, 1, 20);
    if (!CategoryThreadPool()) {
        ThreadPool()->SetFanout(fanout_);
    }
}

std::uint16_t TPCCustomThreadedAction::QueueDepth() const {
    return notifier_->QueueDepth();
}

void TPCCustomThreadedAction::SetQueueDepth(std::uint16_t depth) {
    notifier_->SetQueueDepth(depth);
}

TPCNotifyQueueStrategy TPCCustomThreadedAction::QueueStrategy() const {
    return notifier_->QueueStrategy();
}

void TPCCustomThreadedAction::SetQueueStrategy(TPCNotifyQueueStrategy strategy) {
    notifier_->SetQueueStrategy(strategy);
}

void TPCCustomThreadedAction::SetOnExecute(TPCThreadExecuteEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onExecute_ = std::move(handler);
}

void TPCCustomThreadedAction::SetOnAfterExecute(TPCThreadNotifyEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onAfterExecute_ = std::move(handler);
}

void TPCCustomThreadedAction::SetOnException(TPCThreadExceptionEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onException_ = std::move(handler);
    if (privatePool_) {
        privatePool_->SetOnException(onException_);
    }
}

void TPCCustomThreadedAction::SetOnNotify(TPCThreadNotifyEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onNotify_ = std::move(handler);
}

TPCThreadNotifyEvent TPCCustomThreadedAction::OnNotify() const {
    std::lock_guard lock(handlersMutex_);
    return onNotify_;
}

void TPCCustomThreadedAction::ShutDown() {
    // Disabling first makes ExecuteWith refuse new work while the pool's threads are being
    // stopped.
    SetEnabled(false);
    SetOnNotify({});
    // Moving the pool out first leaves privatePool_ null while the pool is destroyed, so Fanout
    // and SetOnException reached during that teardown see no private pool.
    std::unique_ptr<TPCThreadPool> pool = std::move(privatePool_);
    pool.reset();
}

void TPCCustomThreadedAction::Notification(TPCComponent* component, TPCOperation operation) {
    // Only the removal of this action's own owner shuts the action down; every other notification
    // goes straight to the base.
    if (operation == TPCOperation::Remove && component != nullptr && component == Owner()) {
        if (IPCThreadedActionList* list = List()) {
            // Shutting down under the list's write lock keeps it from overlapping list operations
            // that take the same lock.
            std::unique_lock lock(list->WriteLock());
            ShutDown();
        } else {
            ShutDown();
        }
    }
    TPCCustomChild::Notification(component, operation);
}

} // namespace vistrel
