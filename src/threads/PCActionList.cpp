/*
 * Implements the threaded action list, the parent of threaded actions. It owns their named
 * categories, each with a thread pool, and a notifier that forwards to the list's OnNotify
 * handler. Adding an action checks that its category exists. Removing a category moves its actions
 * to the unnamed default. Removing the owner shuts every action down and clears every pool. Child
 * changes take writeLock_ exclusively, while handlers are guarded by a separate mutex.
 */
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

// Children that are not threaded actions are skipped. The vector is a snapshot, so callers can
// change the children's categories while looping over it.
std::vector<TPCCustomThreadedAction*> Actions(const TPCCustomParent& parent) {
    std::vector<TPCCustomThreadedAction*> actions;
    for (int i = 0; i < parent.Count(); ++i) {
        if (auto* action = dynamic_cast<TPCCustomThreadedAction*>(parent.Child(i))) {
            actions.push_back(action);
        }
    }
    return actions;
}

} // namespace

TPCCustomThreadedActionList::TPCCustomThreadedActionList(TPCComponent* owner)
    : TPCCustomParent(owner), categories_(std::make_unique<TPCCategories>(*this)),
      notifier_(std::make_unique<TPCNotifierEx>()) {
    // The unnamed category is the default that CategoryRemoved moves actions to.
    categories_->Add().SetName(u"");
    notifier_->SetQueueStrategy(TPCNotifyQueueStrategy::qsWait);
    // OnNotify is read at each notification, so a handler set later is used. The copy is taken
    // under the handler mutex and called outside it.
    notifier_->SetOnNotify([this](TPCObject* sender, const std::shared_ptr<IPCNotifyParams>& params) {
        if (const TPCThreadNotifyEvent handler = OnNotify()) {
            handler(sender, params);
        }
    });
}

TPCCustomThreadedActionList::~TPCCustomThreadedActionList() {
    Destroying();
    // The handler is cleared before the children leave, so notifications arriving during teardown
    // reach no handler.
    SetOnNotify({});
    // Actions outlive the list as stand-alone actions; they leave before the category pools go.
    while (Count() > 0) {
        // Children are detached from the last, so the indexes of the remaining children do not
        // shift.
        Child(Count() - 1)->SetParent(nullptr);
    }
    categories_.reset();
    notifier_.reset();
}

void TPCCustomThreadedActionList::SetEnabled(bool value) {
    // This check needs no lock; the write lock is taken only for a real change.
    if (value == enabled_.load()) {
        return;
    }
    std::unique_lock lock(writeLock_);
    enabled_ = value;
}

TPCCategory& TPCCustomThreadedActionList::FindCategory(const std::u16string& name) const {
    for (int i = 0; i < categories_->Count(); ++i) {
        TPCCategory& category = categories_->Item(i);
        if (SameText(category.Name(), name)) {
            return category;
        }
    }
    // Example: with categories "" and "Net", FindCategory(u"net") returns Net, while
    // FindCategory(u"Disk") throws.
    throw EPCThreadedActionCategoryDoesNotExist("Category [" + Utf8FromWide(name) + "] does not exist");
}

TPCCustomThreadPool* TPCCustomThreadedActionList::FindCategoryPool(const std::u16string& name) {
    return FindCategory(name).ThreadPool();
}

bool TPCCustomThreadedActionList::HandleException(TPCObject* sender, const std::exception& e) {
    bool handled = false;
    if (const TPCThreadExceptionEvent handler = OnException()) {
        handler(sender, e, handled);
    }
    return handled;
}

void TPCCustomThreadedActionList::ReleaseIfUnused(TPCCustomThreadedAction* action) {
    for (const TPCCustomThreadedAction* other : Actions(*this)) {
        // Another action naming the same category in any letter case keeps the pool's threads.
        if (other != action && SameText(other->Category(), action->Category())) {
            return;
        }
    }
    // Throws when the category is no longer in the list.
    FindCategory(action->Category()).ThreadPool()->ClearThreads();
}

void TPCCustomThreadedActionList::CategoryRemoved(const std::u16string& name) {
    for (TPCCustomThreadedAction* action : Actions(*this)) {
        // An action names its category in any letter case; it moves unless another category that
        // stays still answers to its name.
        if (SameText(action->Category(), name) && CategoriesNamed(action->Category()) <= 1) {
            action->SetCategory(u"");
        }
    }
}

int TPCCustomThreadedActionList::CategoriesNamed(const std::u16string& name) const {
    int count = 0;
    for (int i = 0; i < categories_->Count(); ++i) {
        count += SameText(categories_->Item(i).Name(), name) ? 1 : 0;
    }
    return count;
}

void TPCCustomThreadedActionList::AddChild(TPCCustomChild* child) {
    std::unique_lock lock(writeLock_);
    if (const auto* action = dynamic_cast<const TPCCustomThreadedAction*>(child)) {
        // Called only for its throw: an action whose category does not exist is refused before it
        // is added.
        FindCategory(action->Category());
    }
    TPCCustomParent::AddChild(child);
}

void TPCCustomThreadedActionList::RemoveChild(TPCCustomChild* child) {
    std::unique_lock lock(writeLock_);
    TPCCustomParent::RemoveChild(child);
}

void TPCCustomThreadedActionList::Changed() {
    TPCCustomParent::Changed();
    for (int i = 0; i < Count(); ++i) {
        // The change is passed on to every child after the base class has handled it.
        Child(i)->Changed();
    }
}

void TPCCustomThreadedActionList::SetOnException(TPCThreadExceptionEvent handler) {
    {
        std::lock_guard lock(handlersMutex_);
        onException_ = handler;
    }
    for (int i = 0; i < categories_->Count(); ++i) {
        // Every category's pool receives the same handler as the list.
        categories_->Item(i).ThreadPool()->SetOnException(handler);
    }
}

TPCThreadExceptionEvent TPCCustomThreadedActionList::OnException() const {
    std::lock_guard lock(handlersMutex_);
    return onException_;
}

void TPCCustomThreadedActionList::SetOnNotify(TPCThreadNotifyEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onNotify_ = std::move(handler);
}

TPCThreadNotifyEvent TPCCustomThreadedActionList::OnNotify() const {
    std::lock_guard lock(handlersMutex_);
    return onNotify_;
}

void TPCCustomThreadedActionList::Notification(TPCComponent* component, TPCOperation operation) {
    // Only the owner's removal triggers shutdown. The list disables itself and drops its notify
    // handler. Actions are shut down under the write lock, and each pool's threads are cleared
    // after it is released.
    if (operation == TPCOperation::Remove && component != nullptr && component == Owner()) {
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
    // The base class still sees every notification, including the owner's removal.
    TPCCustomParent::Notification(component, operation);
}

} // namespace vistrel
