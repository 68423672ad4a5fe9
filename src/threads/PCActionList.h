#pragma once

#include "threads/IPCThreadedActionList.h"
#include "threads/PCCustomParent.h"
#include "threads/PCThreadEvents.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace vistrel {

class TPCCategories;
class TPCCategory;
class TPCNotifierEx;

// Groups threaded actions as its children and keeps named categories, each with a thread pool the
// actions of the category can share; offers a list-wide Enabled switch and a fallback error
// handler. Used on its owner's thread, except HandleException, which runs on pool threads. The list
// does not own its actions: those still in it when it goes are left without a list.
class TPCCustomThreadedActionList : public TPCCustomParent, public IPCThreadedActionList {
public:
    // Starts with the default category (empty name).
    explicit TPCCustomThreadedActionList(TPCComponent* owner = nullptr);
    ~TPCCustomThreadedActionList() override;

    TPCCategories& Categories() { return *categories_; }

    bool Enabled() const override { return enabled_.load(); }
    void SetEnabled(bool value);

    // The first category whose name equals Name, letter case ignored; raises
    // EPCThreadedActionCategoryDoesNotExist when there is none.
    TPCCategory& FindCategory(const std::u16string& name) const;
    TPCCustomThreadPool* FindCategoryPool(const std::u16string& name) override;
    // Asks OnException; true when it set Handled.
    bool HandleException(TPCObject* sender, const std::exception& e) override;
    // Clears the pool of Action's category when no other action of the list is in that category.
    void ReleaseIfUnused(TPCCustomThreadedAction* action) override;
    // Called while the category named Name is being removed (and still listed): moves its actions
    // to the default category.
    void CategoryRemoved(const std::u16string& name);

    // Refuses an action whose category the list does not have.
    void AddChild(TPCCustomChild* child) override;
    void RemoveChild(TPCCustomChild* child) override;
    // Fires OnChange, then tells every child in order.
    void Changed() override;
    std::shared_mutex& WriteLock() override { return writeLock_; }

    std::u16string Version() const { return u"1.2.2"; }
    // The version is fixed; writing it changes nothing.
    void SetVersion(const std::u16string&) {}

    // Also becomes the handler of every category pool.
    void SetOnException(TPCThreadExceptionEvent handler);
    TPCThreadExceptionEvent OnException() const;
    // Kept and forwarded from the notifier; no operation fires it.
    void SetOnNotify(TPCThreadNotifyEvent handler);
    TPCThreadNotifyEvent OnNotify() const;

protected:
    // When the owner goes: disables the list, shuts every action down and clears every pool.
    void Notification(TPCComponent* component, TPCOperation operation) override;

private:
    // Categories whose name equals Name, letter case ignored.
    int CategoriesNamed(const std::u16string& name) const;

    std::unique_ptr<TPCCategories> categories_;
    std::atomic<bool> enabled_{true};
    std::shared_mutex writeLock_;
    std::unique_ptr<TPCNotifierEx> notifier_;

    mutable std::mutex handlersMutex_;
    TPCThreadExceptionEvent onException_;
    TPCThreadNotifyEvent onNotify_;
};

} // namespace vistrel
