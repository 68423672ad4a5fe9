/*
 * Tests a threaded action, which lends a thread from a pool it owns as a subcomponent to run
 * OnExecute with its parameters. OnAfterExecute then runs on the main thread with whatever results
 * the work set. The cases cover the defaults, refusal to start, completion, parameter passing, the
 * fanout limit, error routing, shutdown when the action or its owner is destroyed, category
 * storage, and Index ordering among a parent's children. The fixture's loop, RunUntil and Shown
 * let the test see what reaches the main thread.
 */
#include "ThreadsTesting.h"

#include "threads/Exception.h"
#include "threads/NotifierThread.h"
#include "threads/PCCustomParent.h"
#include "threads/PCHostThread.h"
#include "threads/PCParam.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadPool.h"
#include "threads/PCThreadedAction.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>

namespace vistrel {
namespace {

using namespace std::string_literals;
using test::TGate;
using test::WaitUntil;

using ThreadedActionTest = test::ThreadsTest;

// A fresh action is enabled with fanout 1, queue depth 10, the wait strategy, no category pool and
// index -1. Its pool is named ThreadPool, is owned by the action as a subcomponent, and is the
// same pointer on every call.
TEST_F(ThreadedActionTest, StartsWithItsDefaults) {
    TPCThreadedAction action;
    EXPECT_TRUE(action.Enabled());
    EXPECT_EQ(action.Fanout(), 1);
    EXPECT_EQ(action.QueueDepth(), 10);
    EXPECT_EQ(action.QueueStrategy(), TPCNotifyQueueStrategy::qsWait);
    EXPECT_FALSE(action.CategoryThreadPool());
    EXPECT_EQ(action.Category(), u"");
    EXPECT_EQ(action.Index(), -1);
    TPCCustomThreadPool* pool = action.ThreadPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Name(), u"ThreadPool");
    EXPECT_EQ(pool->Owner(), &action);
    EXPECT_TRUE(pool->IsSubComponent());
    EXPECT_EQ(action.ThreadPool(), pool);
}

// Execute and ExecuteWith both return null and run nothing when the action is disabled or has no
// OnExecute.
TEST_F(ThreadedActionTest, AnActionThatCannotStartReturnsNullAndRunsNothing) {
    enum class Setup { Disabled, NoOnExecute, DisabledAfterSetup };
    struct Case {
        const char* Name;
        Setup Kind;
    };
    const Case cases[] = {{"disabled", Setup::Disabled},
                          {"without OnExecute", Setup::NoOnExecute},
                          {"disabled again", Setup::DisabledAfterSetup}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TPCThreadedAction action;
        std::atomic<bool> ran{false};
        if (test.Kind != Setup::NoOnExecute) {
            action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ran = true; });
        }
        // Only the NoOnExecute case ends up enabled, so it shows that a missing OnExecute alone is
        // enough to refuse.
        action.SetEnabled(test.Kind == Setup::NoOnExecute);
        if (test.Kind == Setup::DisabledAfterSetup) {
            // Enabling and then disabling again checks that the last SetEnabled wins.
            action.SetEnabled(true);
            action.SetEnabled(false);
        }
        EXPECT_EQ(action.Execute(), nullptr);
        EXPECT_EQ(action.ExecuteWith({u"x"s}), nullptr);
        EXPECT_FALSE(ran);
    }
}

// OnExecute runs on the lent thread with the action as sender and no parameters. OnAfterExecute
// then runs on the test's own thread inside RunUntil, with one parameter when the work called
// SetResultParams and none otherwise.
TEST_F(ThreadedActionTest, CompletionRunsOnTheMainThreadWithTheResults) {
    struct Case {
        const char* Name;
        bool SetsResult;
    };
    for (const Case& test : {Case{"with a result", true}, Case{"without a result", false}}) {
        SCOPED_TRACE(test.Name);
        TPCThreadedAction action;
        // The action's name becomes the name of the thread it lends, as checked after Execute.
        action.SetName(u"actCheck");
        // These are atomic because they are written on the worker and read on the test thread.
        std::atomic<std::thread::id> workThread{};
        TPCObject* workSender = nullptr;
        action.SetOnExecute([&](TPCObject* Sender, const std::shared_ptr<IPCParams>& Params) {
            workThread = std::this_thread::get_id();
            workSender = Sender;
            EXPECT_EQ(Params->Count(), 0);
            if (test.SetsResult) {
                SetResultParams({true});
            }
        });
        bool completed = false;
        TPCObject* sender = nullptr;
        int count = -1;
        bool value = false;
        std::thread::id completionThread;
        action.SetOnAfterExecute([&](TPCObject* Sender, const std::shared_ptr<IPCNotifyParams>& Params) {
            completed = true;
            sender = Sender;
            completionThread = std::this_thread::get_id();
            count = Params->Count();
            if (count > 0) {
                value = Params->Param(0).AsBoolean();
            }
        });
        std::shared_ptr<TPCHostThread> thread = action.Execute();
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->Name(), u"actCheck");
        ASSERT_TRUE(RunUntil([&] { return completed; }));
        // The work ran on the thread that Execute returned, not on the caller's thread.
        EXPECT_EQ(workThread.load(), thread->ThreadId());
        EXPECT_EQ(workSender, &action);
        EXPECT_EQ(sender, &action);
        EXPECT_EQ(completionThread, std::this_thread::get_id());
        EXPECT_EQ(count, test.SetsResult ? 1 : 0);
        EXPECT_EQ(value, test.SetsResult);
    }
}

// ExecuteWith passes its list as the work's parameters, which the work reads back by index in the
// order given.
TEST_F(ThreadedActionTest, FourWideStringsReachTheWorkInOrder) {
    TPCThreadedAction action;
    std::vector<std::u16string> read;
    std::atomic<bool> done{false};
    action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>& Params) {
        for (int i = 0; i < Params->Count(); ++i) {
            read.push_back(Params->Param(i).AsWideString());
        }
        done = true;
    });
    ASSERT_NE(action.ExecuteWith({u"me@example.org"s, u"friend@example.org"s, u"Watch this"s, u"Body text"s}),
              nullptr);
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_EQ(read, (std::vector<std::u16string>{u"me@example.org", u"friend@example.org", u"Watch this",
                                                 u"Body text"}));
}

TEST_F(ThreadedActionTest, AnActionRunningFanoutItemsIsNotStartedAgain) {
    // For fanout 1 and 2, once fanout items are running, CanStart is false and Execute returns
    // null. After all of them complete and every thread is free again, a new Execute reuses one of
    // the same threads, and the pool does not grow.
    for (std::uint8_t fanout : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(fanout));
        TPCThreadedAction action;
        action.SetFanout(fanout);
        EXPECT_EQ(action.ThreadPool()->Fanout(), fanout);
        TGate gate;
        std::atomic<int> started{0};
        std::atomic<int> completed{0};
        action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) {
            ++started;
            gate.Pass();
        });
        action.SetOnAfterExecute([&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { ++completed; });
        std::vector<std::shared_ptr<TPCHostThread>> threads;
        for (int i = 0; i < fanout; ++i) {
            threads.push_back(action.Execute());
            ASSERT_NE(threads.back(), nullptr);
            // Running, so the next item needs another thread (or none is left).
            ASSERT_TRUE(WaitUntil([&] { return started == i + 1; }));
        }
        // Running counts the items started but not yet completed, so it equals fanout while all of
        // them wait at the gate.
        EXPECT_EQ(action.Running(), fanout);
        EXPECT_FALSE(action.CanStart());
        EXPECT_EQ(action.Execute(), nullptr);
        gate.Open();
        // Completions run on the main thread, so RunUntil waits for them to be handled and for
        // Running to return to 0.
        ASSERT_TRUE(RunUntil([&] { return completed == fanout && action.Running() == 0; }));
        // A thread is lent again once it has gone back to idle after its item and left its lock.
        ASSERT_TRUE(WaitUntil([&] {
            return std::all_of(threads.begin(), threads.end(), [](const auto& thread) {
                if (!thread->TryAcquire()) {
                    return false;
                }
                thread->ReleaseLock();
                return true;
            });
        }));
        std::shared_ptr<TPCHostThread> again = action.Execute();
        ASSERT_NE(again, nullptr);
        // The relent thread is one of those made earlier, and the thread count stays at fanout.
        EXPECT_NE(std::find(threads.begin(), threads.end(), again), threads.end());
        EXPECT_EQ(action.ThreadPool()->ThreadCount(), fanout);
        ASSERT_TRUE(RunUntil([&] { return completed == fanout + 1; }));
    }
}

// OnException runs on the worker thread with the action as sender, and OnAfterExecute never runs
// for work that failed. The error is shown on the main thread only when the handler leaves Handled
// false.
TEST_F(ThreadedActionTest, ErrorsOfTheWorkGoToOnExceptionOrAreShown) {
    for (bool handles : {true, false}) {
        SCOPED_TRACE(handles ? "OnException sets Handled" : "OnException leaves it");
        TPCThreadedAction action;
        std::atomic<bool> afterExecute{false};
        std::atomic<TPCObject*> sender{nullptr};
        std::atomic<std::thread::id> handlerThread{};
        std::string message;
        action.SetOnExecute(
            [](TPCObject*, const std::shared_ptr<IPCParams>&) { throw Exception("No connection"); });
        action.SetOnAfterExecute(
            [&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { afterExecute = true; });
        action.SetOnException([&, handles](TPCObject* Sender, const std::exception& E, bool& Handled) {
            handlerThread = std::this_thread::get_id();
            message = E.what();
            Handled = handles;
            // Last: the test reads the other records once it sees the sender.
            sender = Sender;
        });
        std::shared_ptr<TPCHostThread> thread = action.Execute();
        ASSERT_NE(thread, nullptr);
        // Waiting for the sender and for the pool to be free ensures the handler has finished
        // before the marker is posted.
        ASSERT_TRUE(WaitUntil([&] { return sender.load() != nullptr && action.ThreadPool()->Busy() == 0; }));
        // As with the pool, errors reach the main thread in posting order, so once the marker is
        // shown, any error of the work is shown ahead of it.
        PostException(std::make_exception_ptr(Exception("marker")));
        ASSERT_TRUE(RunUntil([&] { return !Shown().empty() && Shown().back() == "marker"; }));
        const std::vector<std::string> expected = handles
                                                      ? std::vector<std::string>{"marker"}
                                                      : std::vector<std::string>{"No connection", "marker"};
        EXPECT_EQ(Shown(), expected);
        EXPECT_TRUE(ShownOnMainThread());
        EXPECT_FALSE(afterExecute);
        EXPECT_EQ(sender.load(), &action);
        EXPECT_EQ(handlerThread.load(), thread->ThreadId());
        EXPECT_EQ(message, "No connection");
        ClearShown();
    }
}

// The work finishes and its completion is queued, but the action is destroyed before the loop
// runs. Destruction finishes the thread, and the queued completion is then dropped.
TEST_F(ThreadedActionTest, DestroyingAnActionStopsItsThreadAndDropsItsPendingCompletion) {
    auto action = std::make_unique<TPCThreadedAction>();
    std::atomic<int> ran{0};
    bool completed = false;
    action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++ran; });
    action->SetOnAfterExecute([&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { completed = true; });
    std::shared_ptr<TPCHostThread> thread = action->Execute();
    ASSERT_NE(thread, nullptr);
    // The work is done and its completion is posted, but the main thread has not handled it yet.
    ASSERT_TRUE(WaitUntil([&] { return ran == 1 && loop.PendingCount() == 1; }));
    // Before destruction the thread has not reached Finished, although its item is done.
    EXPECT_EQ(thread->State() & TPCHostThread::Finished, 0);
    action.reset();
    EXPECT_NE(thread->State() & TPCHostThread::Finished, 0);
    // ProcessEvents(0) handles the pending event. The completion flag stays false because the
    // destroyed action's completion is not delivered.
    loop.ProcessEvents(0);
    EXPECT_FALSE(completed);
}

TEST_F(ThreadedActionTest, DestroyingAnActionWaitsForItsRunningWork) {
    auto action = std::make_unique<TPCThreadedAction>();
    std::atomic<bool> working{false};
    std::atomic<bool> finished{false};
    TGate gate;
    action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) {
        working = true;
        // Work without an alertable point, like a blocking download: destruction waits for it.
        gate.Pass();
        finished = true;
    });
    std::shared_ptr<TPCHostThread> thread = action->Execute();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return working.load(); }));
    // The opener opens the gate only after destruction has asked the thread to terminate. The work
    // cannot return before reset has started.
    std::thread opener([&] {
        WaitUntil([&] { return thread->TerminateRequested(); });
        gate.Open();
    });
    action.reset();
    opener.join();
    // Finished is already true once reset and the opener have returned, which shows that reset did
    // not return before the work did.
    EXPECT_TRUE(finished);
}

// Without a category list, SetCategory only stores the name. A change of letter case alone keeps
// the stored spelling, and SetCategoryThreadPool(true) has no effect, so the action keeps its own
// pool.
TEST_F(ThreadedActionTest, WithoutAListTheCategoryIsOnlyStored) {
    TPCThreadedAction action;
    action.SetCategory(u"Updates");
    EXPECT_EQ(action.Category(), u"Updates");
    action.SetCategory(u"UPDATES");
    EXPECT_EQ(action.Category(), u"Updates");
    action.SetCategory(u"Mail");
    EXPECT_EQ(action.Category(), u"Mail");
    action.SetCategoryThreadPool(true);
    EXPECT_FALSE(action.CategoryThreadPool());
    EXPECT_NE(action.ThreadPool(), nullptr);
}

// Setting the action's OnException also gives its pool a handler, so errors raised by the pool
// itself reach the action's handler too.
TEST_F(ThreadedActionTest, OnExceptionAlsoServesThePoolsOwnErrors) {
    TPCThreadedAction action;
    TPCCustomThreadPool* pool = action.ThreadPool();
    EXPECT_FALSE(pool->OnException());
    action.SetOnException([](TPCObject*, const std::exception&, bool& Handled) { Handled = true; });
    EXPECT_TRUE(pool->OnException());
}

// The action lives on while its owning component is destroyed. Afterwards the action is disabled,
// its thread is Finished, and Execute returns null.
TEST_F(ThreadedActionTest, AnActionOwnedByAComponentShutsDownWithIt) {
    auto owner = std::make_unique<TPCComponent>();
    TPCThreadedAction action(owner.get());
    std::atomic<int> ran{0};
    action.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++ran; });
    std::shared_ptr<TPCHostThread> thread = action.Execute();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ran == 1; }));
    owner.reset();
    EXPECT_FALSE(action.Enabled());
    EXPECT_NE(thread->State() & TPCHostThread::Finished, 0);
    EXPECT_EQ(action.Execute(), nullptr);
}

TEST(ThreadedActionIndexTest, IndexMovesTheActionAmongItsParentsChildren) {
    TPCCustomParent parent;
    TPCThreadedAction first;
    TPCThreadedAction second;
    TPCThreadedAction third;
    // SetIndex does nothing while the action has no parent, so Index stays -1.
    first.SetIndex(3);
    EXPECT_EQ(first.Index(), -1);
    for (TPCThreadedAction* action : {&first, &second, &third}) {
        action->SetParent(&parent);
    }
    struct Case {
        TPCThreadedAction* Action;
        int Index;
        std::vector<TPCCustomChild*> Order;
    };
    // Each row starts from the order the previous row left. An index past the end, such as 7 among
    // three children, moves the action last, and a negative index, such as -2, moves it first.
    const Case cases[] = {
        {&third, 0, {&third, &first, &second}},
        {&third, 7, {&first, &second, &third}},
        {&second, -2, {&second, &first, &third}},
    };
    for (const Case& test : cases) {
        test.Action->SetIndex(test.Index);
        std::vector<TPCCustomChild*> order;
        for (int i = 0; i < parent.Count(); ++i) {
            order.push_back(parent.Child(i));
        }
        EXPECT_EQ(order, test.Order) << "to " << test.Index;
    }
    // Removing second from the parent renumbers the rest: third moves from position 2 to 1.
    second.SetParent(nullptr);
    EXPECT_EQ(parent.Count(), 2);
    EXPECT_EQ(third.Index(), 1);
}

} // namespace
} // namespace vistrel
