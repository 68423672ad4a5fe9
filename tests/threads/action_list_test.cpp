/*
 * Tests threaded action lists. It covers the categories an action must belong to, the category
 * pools that actions share, enabling, the fallback of exception handlers, and what happens when
 * the owner or the list goes away. Each test runs on ThreadsTest, which starts the threads module
 * with the test's thread as main thread and records every error shown. An action joins a list with
 * SetParent and picks a category by a name compared without letter case. SetCategoryThreadPool
 * moves it from its own pool to its category's pool, and Execute returns null when it starts
 * nothing.
 */
#include "ThreadsTesting.h"

#include "threads/Exception.h"
#include "threads/NotifierThread.h"
#include "threads/PCActionList.h"
#include "threads/PCActionListErrors.h"
#include "threads/PCCategories.h"
#include "threads/PCCategory.h"
#include "threads/PCHostThread.h"
#include "threads/PCThreadPool.h"
#include "threads/PCThreadedAction.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::TGate;
using test::WaitUntil;

using ActionListTest = test::ThreadsTest;

// Records the components whose destruction it was told of.
class TWatcher : public TPCComponent {
public:
    // FreeNotification registers this watcher for a Remove notification when Component goes away.
    void Watch(TPCComponent* Component) { Component->FreeNotification(this); }
    bool SawGo(const TPCComponent* Component) const {
        return std::find(gone_.begin(), gone_.end(), Component) != gone_.end();
    }

protected:
    // Records each removal, then lets the base class handle the notification too.
    void Notification(TPCComponent* Component, TPCOperation Operation) override {
        if (Operation == TPCOperation::Remove) {
            gone_.push_back(Component);
        }
        TPCComponent::Notification(Component, Operation);
    }

private:
    // Only addresses are kept and compared; they are never dereferenced once the component is
    // gone.
    std::vector<const TPCComponent*> gone_;
};

// Adds a category to the list's collection, names it and returns it for further setup.
TPCCategory& AddCategory(TPCCustomThreadedActionList& List, const std::u16string& Name) {
    TPCCategory& category = List.Categories().Add();
    category.SetName(Name);
    return category;
}

// A category the list has can be set in any letter case. The change raises OnChange once on the
// action and once on the list, each with its own sender. An unknown name throws and leaves the
// category and the counts as they were.
TEST_F(ActionListTest, SettingCategoryNeedsACategoryOfTheList) {
    TPCCustomThreadedActionList list;
    AddCategory(list, u"News");
    TPCThreadedAction action;
    action.SetParent(&list);
    int listChanges = 0;
    int actionChanges = 0;
    // A wrong sender adds 100, so any mismatch stands out in the counts.
    list.SetOnChange([&](TPCObject* Sender) { listChanges += Sender == &list ? 1 : 100; });
    action.SetOnChange([&](TPCObject* Sender) { actionChanges += Sender == &action ? 1 : 100; });

    action.SetCategory(u"News");
    EXPECT_EQ(action.Category(), u"News");
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(actionChanges, 1);

    // Another letter case names the same category: nothing changes.
    action.SetCategory(u"NEWS");
    EXPECT_EQ(action.Category(), u"News");
    EXPECT_EQ(listChanges, 1);

    // ADD_FAILURE only runs if SetCategory returns without throwing.
    try {
        action.SetCategory(u"Sport");
        ADD_FAILURE() << "no error";
    } catch (const EPCThreadedActionCategoryDoesNotExist& error) {
        EXPECT_EQ(error.Message(), "Category [Sport] does not exist");
    }
    EXPECT_EQ(action.Category(), u"News");
    EXPECT_EQ(listChanges, 1);
}

// A category set on an action outside any list is checked when the action joins one. The throw
// keeps the action out of the list, and after "radio" is added the same action joins as index 0.
TEST_F(ActionListTest, AnActionOfAnUnknownCategoryIsRefused) {
    TPCCustomThreadedActionList list;
    TPCThreadedAction action;
    action.SetCategory(u"Radio");
    EXPECT_THROW(action.SetParent(&list), EPCThreadedActionCategoryDoesNotExist);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(action.Parent(), nullptr);

    AddCategory(list, u"radio");
    action.SetParent(&list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(action.Index(), 0);
}

// Index 1 is News, so the collection holds a category before it: the empty-named default that News
// actions move to. The default's pool then serves them, and News's pool is destroyed.
TEST_F(ActionListTest, DeletingACategoryMovesItsActionsToTheDefaultCategory) {
    TPCCustomThreadedActionList list;
    AddCategory(list, u"News");
    AddCategory(list, u"Sport");
    struct Member {
        std::u16string Category;
        std::u16string After;
    };
    // Both spellings of News end up in the default category, Sport keeps its category, and an
    // action already in the default stays there.
    const Member members[] = {{u"News", u""}, {u"news", u""}, {u"Sport", u"Sport"}, {u"", u""}};
    std::vector<std::unique_ptr<TPCThreadedAction>> actions;
    for (const Member& member : members) {
        actions.push_back(std::make_unique<TPCThreadedAction>());
        actions.back()->SetParent(&list);
        actions.back()->SetCategory(member.Category);
        // SetCategoryThreadPool comes after SetCategory, so the pool taken is the chosen
        // category's.
        actions.back()->SetCategoryThreadPool(true);
    }
    TWatcher watcher;
    TPCCustomThreadPool* newsPool = list.FindCategoryPool(u"News");
    watcher.Watch(newsPool);

    list.Categories().Delete(1);
    EXPECT_TRUE(watcher.SawGo(newsPool));
    EXPECT_THROW(list.FindCategory(u"News"), EPCThreadedActionCategoryDoesNotExist);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->Category(), members[i].After);
        EXPECT_EQ(actions[i]->ThreadPool(), list.FindCategoryPool(members[i].After));
    }
}

// A fanout of 2 caps the shared pool at two threads. With both threads held at the gate, the third
// Execute returns null; once they finish it starts, and no more than two ever run together.
TEST_F(ActionListTest, ActionsOfACategoryShareItsPoolWithinItsFanout) {
    TPCCustomThreadedActionList list;
    TPCCategory& shared = AddCategory(list, u"Shared");
    shared.ThreadPool()->SetFanout(2);
    TWatcher watcher;
    std::atomic<int> concurrent{0};
    std::atomic<int> most{0};
    std::atomic<int> finished{0};
    TGate gate;
    std::vector<std::unique_ptr<TPCThreadedAction>> actions;
    for (int i = 0; i < 3; ++i) {
        auto action = std::make_unique<TPCThreadedAction>();
        action->SetParent(&list);
        action->SetCategory(u"shared");
        // The action's own pool before the switch. The switch destroys it, as the watcher
        // confirms.
        TPCCustomThreadPool* privatePool = action->ThreadPool();
        watcher.Watch(privatePool);
        action->SetCategoryThreadPool(true);
        EXPECT_TRUE(watcher.SawGo(privatePool));
        EXPECT_TRUE(action->CategoryThreadPool());
        EXPECT_EQ(action->ThreadPool(), shared.ThreadPool());
        action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) {
            // Keeps the highest concurrency seen: a failed compare_exchange_weak reloads seen, and
            // the loop retries while now is still larger.
            const int now = ++concurrent;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Waits without any alertable point, keeping the thread busy until the test opens the
            // gate.
            gate.Pass();
            --concurrent;
            ++finished;
        });
        actions.push_back(std::move(action));
    }

    ASSERT_NE(actions[0]->Execute(), nullptr);
    ASSERT_NE(actions[1]->Execute(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return concurrent == 2; }));
    EXPECT_EQ(actions[2]->Execute(), nullptr);
    EXPECT_EQ(shared.ThreadPool()->ThreadCount(), 2);
    gate.Open();
    // Waiting for Busy to reach zero as well makes sure both threads are back in the pool before
    // the third start is tried. The next wait retries Execute until a thread is lent.
    ASSERT_TRUE(WaitUntil([&] { return finished == 2 && shared.ThreadPool()->Busy() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return actions[2]->Execute() != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return finished == 3; }));
    EXPECT_EQ(most.load(), 2);
    EXPECT_EQ(shared.ThreadPool()->ThreadCount(), 2);
}

// A category's pool keeps its thread while any action still uses it, and drops to zero threads
// when the last action leaves the category.
TEST_F(ActionListTest, ACategoryLeftByItsLastActionHasItsPoolCleared) {
    TPCCustomThreadedActionList list;
    TPCCategory& news = AddCategory(list, u"News");
    TPCThreadedAction first;
    TPCThreadedAction second;
    std::atomic<int> runs{0};
    for (TPCThreadedAction* action : {&first, &second}) {
        action->SetParent(&list);
        action->SetCategory(u"News");
        action->SetCategoryThreadPool(true);
        action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++runs; });
    }
    ASSERT_NE(first.Execute(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return runs == 1 && news.ThreadPool()->Busy() == 0; }));
    // One run has created exactly one thread in the category's pool.
    EXPECT_EQ(news.ThreadPool()->ThreadCount(), 1);

    first.SetCategory(u"");
    EXPECT_EQ(news.ThreadPool()->ThreadCount(), 1) << "still used by the second action";
    second.SetCategory(u"");
    EXPECT_EQ(news.ThreadPool()->ThreadCount(), 0);
}

// Disabling the list leaves the action's own Enabled flag true but makes Execute return null, and
// no thread is created.
TEST_F(ActionListTest, ADisabledListStartsNoneOfItsActions) {
    TPCCustomThreadedActionList list;
    TPCThreadedAction action;
    action.SetParent(&list);
    std::atomic<int> runs{0};
    action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++runs; });

    list.SetEnabled(false);
    EXPECT_FALSE(list.Enabled());
    EXPECT_TRUE(action.Enabled());
    EXPECT_EQ(action.Execute(), nullptr);
    EXPECT_EQ(action.ThreadPool()->ThreadCount(), 0);

    list.SetEnabled(true);
    ASSERT_NE(action.Execute(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return runs == 1; }));
}

// The action's handler is asked first. If it leaves the error unhandled or is missing, the list's
// OnException is asked, with the action as sender. When nobody handles the error, it reaches the
// application's handler on the main thread and is shown.
TEST_F(ActionListTest, TheListsOnExceptionIsTheFallbackOfItsActions) {
    enum class Handler { None, Leaves, Handles };
    struct Case {
        const char* Title;
        Handler ActionHandler;
        Handler ListHandler;
        bool ListAsked;
        bool Shown;
    };
    const Case cases[] = {
        {"action handles", Handler::Handles, Handler::Handles, false, false},
        {"list handles what the action leaves", Handler::Leaves, Handler::Handles, true, false},
        {"list handles without action handler", Handler::None, Handler::Handles, true, false},
        {"nobody handles", Handler::Leaves, Handler::Leaves, true, true},
        {"no handlers", Handler::None, Handler::None, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Title);
        TPCCustomThreadedActionList list;
        TPCThreadedAction action;
        action.SetParent(&list);
        std::atomic<bool> done{false};
        std::atomic<TPCObject*> listSender{nullptr};
        std::string listMessage;
        action.SetOnExecute(
            [](TPCObject*, const std::shared_ptr<IPCParams>&) { throw Exception("Timed out"); });
        if (test.ActionHandler != Handler::None) {
            action.SetOnException([&, handles = test.ActionHandler == Handler::Handles](
                                      TPCObject*, const std::exception&, bool& Handled) {
                Handled = handles;
                done = handles;
            });
        }
        if (test.ListHandler != Handler::None) {
            list.SetOnException([&, handles = test.ListHandler == Handler::Handles](
                                    TPCObject* Sender, const std::exception& E, bool& Handled) {
                listMessage = E.what();
                Handled = handles;
                listSender = Sender;
                done = true;
            });
        }
        ASSERT_NE(action.Execute(), nullptr);
        if (test.Shown) {
            // A shown error arrives through main-thread events, so the loop must run for it.
            ASSERT_TRUE(RunUntil([&] { return !Shown().empty(); }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
        }
        // The thread lends itself again only once it has dispatched the error.
        ASSERT_TRUE(WaitUntil([&] {
            // Acquiring a thread and releasing it at once checks that one is idle, without
            // starting any work.
            std::shared_ptr<TPCHostThread> idle;
            if (!action.ThreadPool()->AcquireThread(idle, u"")) {
                return false;
            }
            idle->ReleaseLock();
            return true;
        }));
        // The marker goes the same road as an unhandled error; it comes alone when all was handled.
        PostException(std::make_exception_ptr(Exception("marker")));
        // RunUntil, because the marker is also shown through main-thread events.
        ASSERT_TRUE(RunUntil([&] { return !Shown().empty() && Shown().back() == "marker"; }));
        const std::vector<std::string> expected =
            test.Shown ? std::vector<std::string>{"Timed out", "marker"} : std::vector<std::string>{"marker"};
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(listSender.load(), test.ListAsked ? &action : nullptr);
        if (test.ListAsked) {
            EXPECT_EQ(listMessage, "Timed out");
        }
        // Clears the record so that the next case starts with nothing shown.
        ClearShown();
    }
}

// Destroying the list's owner disables the list and each action, destroys the private pool and
// clears the category pool. Enabling both again does not bring the pool's threads back.
TEST_F(ActionListTest, TheOwnersEndShutsEveryActionDownAndClearsEveryPool) {
    auto owner = std::make_unique<TPCComponent>();
    TPCCustomThreadedActionList list(owner.get());
    TPCCategory& news = AddCategory(list, u"News");
    TPCThreadedAction privateAction;
    TPCThreadedAction categoryAction;
    std::atomic<int> runs{0};
    for (TPCThreadedAction* action : {&privateAction, &categoryAction}) {
        action->SetParent(&list);
        action->SetCategory(u"News");
        action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++runs; });
    }
    // Only one action moves to the category pool, so both kinds of pool are covered.
    categoryAction.SetCategoryThreadPool(true);
    ASSERT_NE(privateAction.Execute(), nullptr);
    ASSERT_NE(categoryAction.Execute(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return runs == 2 && news.ThreadPool()->Busy() == 0; }));
    TWatcher watcher;
    TPCCustomThreadPool* privatePool = privateAction.ThreadPool();
    watcher.Watch(privatePool);

    owner.reset();
    EXPECT_FALSE(list.Enabled());
    EXPECT_FALSE(privateAction.Enabled());
    EXPECT_FALSE(categoryAction.Enabled());
    EXPECT_TRUE(watcher.SawGo(privatePool));
    EXPECT_EQ(news.ThreadPool()->ThreadCount(), 0);
    categoryAction.SetEnabled(true);
    list.SetEnabled(true);
    EXPECT_EQ(categoryAction.Execute(), nullptr) << "a cleared pool lends no threads";
}

// When the list is destroyed before its action, the action is detached and falls back to a pool it
// owns itself, and it can still execute.
TEST_F(ActionListTest, ActionsOutliveTheirListAsStandAloneActions) {
    TPCThreadedAction action;
    std::atomic<int> runs{0};
    action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++runs; });
    {
        TPCCustomThreadedActionList list;
        AddCategory(list, u"News");
        action.SetParent(&list);
        action.SetCategory(u"News");
        action.SetCategoryThreadPool(true);
        ASSERT_NE(action.Execute(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return runs == 1; }));
    }
    EXPECT_EQ(action.Parent(), nullptr);
    EXPECT_FALSE(action.CategoryThreadPool());
    ASSERT_NE(action.ThreadPool(), nullptr);
    EXPECT_EQ(action.ThreadPool()->Owner(), &action);
    ASSERT_NE(action.Execute(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return runs == 2; }));
}

} // namespace
} // namespace vistrel
