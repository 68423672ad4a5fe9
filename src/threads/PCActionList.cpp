#include "threads/PCActionList.h"

#include "threads/PCActionListErrors.h"
#include "threads/PCCategories.h"
#include "threads/PCCategory.h"
#include "threads/PCCustomThreadedAction.h"
#include "threads/PCNotifierEx.h"
#include "threads/PCText.h"
#include "threads/PCThreadPool.h"

#include <vector>

namespace vistrel {
namespace {

std::vector<TPCCustomThreadedAction*> Actions(const TPCCustomParent& Parent) {
    std::vector<TPCCustomThreadedAction*> actions;
    for (int i = 0; i < Parent.Count(); ++i) {
        if (auto* action = dynamic_cast<TPCCustomThreadedAction*>(Parent.Child(i))) {
            actions.push_back(action);
        }
    }
    return actions;
}

} // namespace

TPCCustomThreadedActionList::TPCCustomThreadedActionList(TPCComponent* Owner)
    : TPCCustomParent(Owner), categories_(std::make_unique<TPCCategories>(*this)),
      notifier_(std::make_unique<TPCNotifierEx>()) {
    categories_->Add().SetName(u"");
    notifier_->SetQueueStrategy(TPCNotifyQueueStrategy::qsWait);
    notifier_->SetOnNotify([this](TPCObject* Sender, const std::shared_ptr<IPCNotifyParams>& Params) {
        if (const TPCThreadNotifyEvent handler = OnNotify()) {
            handler(Sender, Params);
        }
    });
}

TPCCustomThreadedActionList::~TPCCustomThreadedActionList() {
    Destroying();
    SetOnNotify({});
    // Actions outlive the list as stand-alone actions; they leave before the category pools go.
    while (Count() > 0) {
        Child(Count() - 1)->SetParent(nullptr);
    }
    categories_.reset();
    notifier_.reset();
}

void TPCCustomThreadedActionList::SetEnabled(bool Value) {
    if (Value == enabled_.load()) {
        return;
    }
    std::unique_lock lock(writeLock_);
    enabled_ = Value;
}

TPCCategory& TPCCustomThreadedActionList::FindCategory(const std::u16string& Name) const {
    for (int i = 0; i < categories_->Count(); ++i) {
        TPCCategory& category = categories_->Item(i);
        if (SameText(category.Name(), Name)) {
            return category;
        }
    }
    throw EPCThreadedActionCategoryDoesNotExist("Category [" + Utf8FromWide(Name) + "] does not exist");
}

TPCCustomThreadPool* TPCCustomThreadedActionList::FindCategoryPool(const std::u16string& Name) {
    return FindCategory(Name).ThreadPool();
}

bool TPCCustomThreadedActionList::HandleException(TPCObject* Sender, const std::exception& E) {
    bool handled = false;
    if (const TPCThreadExceptionEvent handler = OnException()) {
        handler(Sender, E, handled);
    }
    return handled;
}

void TPCCustomThreadedActionList::ReleaseIfUnused(TPCCustomThreadedAction* Action) {
    for (const TPCCustomThreadedAction* other : Actions(*this)) {
        if (other != Action && SameText(other->Category(), Action->Category())) {
            return;
        }
    }
    FindCategory(Action->Category()).ThreadPool()->ClearThreads();
}

void TPCCustomThreadedActionList::CategoryRemoved(const std::u16string& Name) {
    for (TPCCustomThreadedAction* action : Actions(*this)) {
        // An action names its category in any letter case; it moves unless another category that
        // stays still answers to its name.
        if (SameText(action->Category(), Name) && CategoriesNamed(action->Category()) <= 1) {
            action->SetCategory(u"");
        }
    }
}

int TPCCustomThreadedActionList::CategoriesNamed(const std::u16string& Name) const {
    int count = 0;
    for (int i = 0; i < categories_->Count(); ++i) {
        count += SameText(categories_->Item(i).Name(), Name) ? 1 : 0;
    }
    return count;
}

void TPCCustomThreadedActionList::AddChild(TPCCustomChild* Child) {
    std::unique_lock lock(writeLock_);
    if (const auto* action = dynamic_cast<const TPCCustomThreadedAction*>(Child)) {
        FindCategory(action->Category());
    }
    TPCCustomParent::AddChild(Child);
}

void TPCCustomThreadedActionList::RemoveChild(TPCCustomChild* Child) {
    std::unique_lock lock(writeLock_);
    TPCCustomParent::RemoveChild(Child);
}

void TPCCustomThreadedActionList::Changed() {
    TPCCustomParent::Changed();
    for (int i = 0; i < Count(); ++i) {
        Child(i)->Changed();
    }
}

void TPCCustomThreadedActionList::SetOnException(TPCThreadExceptionEvent Handler) {
    {
        std::lock_guard lock(handlersMutex_);
        onException_ = Handler;
    }
    for (int i = 0; i < categories_->Count(); ++i) {
        categories_->Item(i).ThreadPool()->SetOnException(Handler);
    }
}

TPCThreadExceptionEvent TPCCustomThreadedActionList::OnException() const {
    std::lock_guard lock(handlersMutex_);
    return onException_;
}

void TPCCustomThreadedActionList::SetOnNotify(TPCThreadNotifyEvent Handler) {
    std::lock_guard lock(handlersMutex_);
    onNotify_ = std::move(Handler);
}

TPCThreadNotifyEvent TPCCustomThreadedActionList::OnNotify() const {
    std::lock_guard lock(handlersMutex_);
    return onNotify_;
}

void TPCCustomThreadedActionList::Notification(TPCComponent* Component, TPCOperation Operation) {
    if (Operation == TPCOperation::Remove && Component != nullptr && Component == Owner()) {
        SetEnabled(false);
        SetOnNotify({});
        {
            std::unique_lock lock(writeLock_);
            for (TPCCustomThreadedAction* action : Actions(*this)) {
                action->ShutDown();
            }
        }
        for (int i = 0; i < categories_->Count(); ++i) {
            categories_->Item(i).ThreadPool()->ClearThreads();
        }
    }
    TPCCustomParent::Notification(Component, Operation);
}

} // namespace vistrel
