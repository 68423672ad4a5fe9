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

TPCCustomThreadedAction::TPCCustomThreadedAction(TPCComponent* Owner)
    : TPCCustomChild(Owner), notifier_(std::make_unique<TPCNotifierEx>()) {
    notifier_->SetQueueStrategy(TPCNotifyQueueStrategy::qsWait);
    notifier_->SetOnNotify([this](TPCObject* Sender, const std::shared_ptr<IPCNotifyParams>& Params) {
        if (const TPCThreadNotifyEvent handler = OnNotify()) {
            handler(Sender, Params);
        }
    });
}

TPCCustomThreadedAction::~TPCCustomThreadedAction() {
    Destroying();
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

bool TPCCustomThreadedAction::CanStart() const {
    if (running_.load() >= Fanout()) {
        return false;
    }
    if (CategoryThreadPool()) {
        TPCCustomThreadPool* pool = List()->FindCategoryPool(category_);
        return pool != nullptr && pool->Available();
    }
    return true;
}

std::shared_ptr<TPCHostThread> TPCCustomThreadedAction::ExecuteWith(const TPCValues& Values) {
    IPCThreadedActionList* list = List();
    if ((list != nullptr && !list->Enabled()) || !Enabled() || !CanStart()) {
        return nullptr;
    }
    {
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
    if (CategoryThreadPool()) {
        threadName = category_.empty() ? u"(Default)" : category_;
    }
    std::shared_ptr<TPCHostThread> thread;
    if (!pool->AcquireThread(thread, threadName)) {
        return nullptr;
    }
    struct TRelease {
        TPCHostThread& Thread;
        ~TRelease() { Thread.ReleaseLock(); }
    } release{*thread};
    if (!BeforeExecute(thread)) {
        return nullptr;
    }
    thread->Execute(
        Values,
        TPCExceptionHandler{this, [this](TPCObject* Sender, const std::exception& E,
                                         bool& Handled) { ActionException(Sender, E, Handled); }},
        [this](TPCObject*, const std::shared_ptr<IPCParams>& Params) { ActionExecute(Params); },
        [this](const std::shared_ptr<TPCHostThread>& CallerThread) { ActionComplete(CallerThread); });
    return thread;
}

bool TPCCustomThreadedAction::BeforeExecute(const std::shared_ptr<TPCHostThread>&) {
    return true;
}

void TPCCustomThreadedAction::ActionExecute(const std::shared_ptr<IPCParams>& Params) {
    ++running_;
    struct TLeave {
        std::atomic<int>& Running;
        ~TLeave() { --Running; }
    } leave{running_};
    TPCThreadExecuteEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onExecute_;
    }
    if (handler) {
        handler(this, Params);
    }
}

void TPCCustomThreadedAction::ActionComplete(const std::shared_ptr<TPCHostThread>& CallerThread) {
    const std::shared_ptr<TPCHostThread> host = TPCHostThread::Current();
    struct TSignal {
        const std::shared_ptr<TPCHostThread>& Host;
        const std::shared_ptr<TPCHostThread>& Caller;
        ~TSignal() {
            if (HasResultObject(Host)) {
                GetResultObject(Host)->Signal(Caller);
            }
        }
    } signal{host, CallerThread};
    TPCThreadNotifyEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onAfterExecute_;
    }
    if (handler) {
        notifier_->Notify(this, GetResultObject(host), handler);
    }
}

void TPCCustomThreadedAction::ActionException(TPCObject* Sender, const std::exception& E, bool& Handled) {
    TPCThreadExceptionEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onException_;
    }
    if (handler) {
        handler(Sender, E, Handled);
    }
    if (!Handled) {
        if (IPCThreadedActionList* list = List()) {
            Handled = list->HandleException(Sender, E);
        }
    }
}

TPCCustomThreadPool* TPCCustomThreadedAction::ThreadPool() {
    if (CategoryThreadPool()) {
        return List()->FindCategoryPool(category_);
    }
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

void TPCCustomThreadedAction::SetCategory(const std::u16string& Category) {
    if (SameText(Category, category_)) {
        return;
    }
    if (IPCThreadedActionList* list = List()) {
        // Raises for a category the list does not have, leaving everything as it was.
        list->FindCategoryPool(Category);
        list->ReleaseIfUnused(this);
        category_ = Category;
        list->Changed();
    } else {
        category_ = Category;
    }
}

bool TPCCustomThreadedAction::CategoryThreadPool() const {
    return categoryThreadPool_ && List() != nullptr;
}

void TPCCustomThreadedAction::SetCategoryThreadPool(bool Value) {
    if (Value == categoryThreadPool_) {
        return;
    }
    categoryThreadPool_ = Value;
    if (Value && List() != nullptr) {
        privatePool_.reset();
    }
}

void TPCCustomThreadedAction::SetEnabled(bool Value) {
    enabled_ = Value;
}

std::uint8_t TPCCustomThreadedAction::Fanout() const {
    if (CategoryThreadPool() || !privatePool_) {
        return fanout_;
    }
    return privatePool_->Fanout();
}

void TPCCustomThreadedAction::SetFanout(std::uint8_t Fanout) {
    fanout_ = std::clamp<std::uint8_t>(Fanout, 1, 20);
    if (!CategoryThreadPool()) {
        ThreadPool()->SetFanout(fanout_);
    }
}

std::uint16_t TPCCustomThreadedAction::QueueDepth() const {
    return notifier_->QueueDepth();
}

void TPCCustomThreadedAction::SetQueueDepth(std::uint16_t Depth) {
    notifier_->SetQueueDepth(Depth);
}

TPCNotifyQueueStrategy TPCCustomThreadedAction::QueueStrategy() const {
    return notifier_->QueueStrategy();
}

void TPCCustomThreadedAction::SetQueueStrategy(TPCNotifyQueueStrategy Strategy) {
    notifier_->SetQueueStrategy(Strategy);
}

void TPCCustomThreadedAction::SetOnExecute(TPCThreadExecuteEvent Handler) {
    std::lock_guard lock(handlersMutex_);
    onExecute_ = std::move(Handler);
}

void TPCCustomThreadedAction::SetOnAfterExecute(TPCThreadNotifyEvent Handler) {
    std::lock_guard lock(handlersMutex_);
    onAfterExecute_ = std::move(Handler);
}

void TPCCustomThreadedAction::SetOnException(TPCThreadExceptionEvent Handler) {
    std::lock_guard lock(handlersMutex_);
    onException_ = std::move(Handler);
    if (privatePool_) {
        privatePool_->SetOnException(onException_);
    }
}

void TPCCustomThreadedAction::SetOnNotify(TPCThreadNotifyEvent Handler) {
    std::lock_guard lock(handlersMutex_);
    onNotify_ = std::move(Handler);
}

TPCThreadNotifyEvent TPCCustomThreadedAction::OnNotify() const {
    std::lock_guard lock(handlersMutex_);
    return onNotify_;
}

void TPCCustomThreadedAction::ShutDown() {
    SetEnabled(false);
    SetOnNotify({});
    std::unique_ptr<TPCThreadPool> pool = std::move(privatePool_);
    pool.reset();
}

void TPCCustomThreadedAction::Notification(TPCComponent* Component, TPCOperation Operation) {
    if (Operation == TPCOperation::Remove && Component != nullptr && Component == Owner()) {
        if (IPCThreadedActionList* list = List()) {
            std::unique_lock lock(list->WriteLock());
            ShutDown();
        } else {
            ShutDown();
        }
    }
    TPCCustomChild::Notification(Component, Operation);
}

} // namespace vistrel
