/*
 * Tests how a thread pool lends its host threads. Each test acquires a thread with AcquireThread,
 * hands it one item through Execute and then releases the lock, as a threaded action does. The
 * ThreadsTest fixture supplies WaitUntil for polling state set by other threads, RunUntil for
 * results that need the main thread, and the list of errors shown there. The tests cover the
 * fanout limit, dropping idle threads, clearing the pool, the routing of work and prolog errors,
 * and the range Fanout accepts.
 */
#include "ThreadsTesting.h"

#include "threads/Exception.h"
#include "threads/NotifierThread.h"
#include "threads/PCHostThread.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadPool.h"

#include <atomic>
#include <condition_variable>

namespace vistrel {
namespace {

using test::TGate;
using test::WaitUntil;

using ThreadPoolTest = test::ThreadsTest;

// Acquires a thread of Pool and hands it one item, as a threaded action does.
std::shared_ptr<TPCHostThread> HandOver(TPCCustomThreadPool& Pool, TPCThreadExecuteEvent Work,
                                        TPCExceptionHandler OnError = {}) {
    std::shared_ptr<TPCHostThread> thread;
    // A false return means no thread could be lent, for example when the only thread of a fanout-1
    // pool is still busy. The first test checks that the out parameter then stays null.
    if (!Pool.AcquireThread(thread, u"Test")) {
        return nullptr;
    }
    // Execute runs while AcquireThread's lock is held. If it throws, the lock is released before
    // rethrowing, so the thread does not stay locked by the caller.
    try {
        thread->Execute({}, std::move(OnError), std::move(Work), {});
    } catch (...) {
        thread->ReleaseLock();
        throw;
    }
    thread->ReleaseLock();
    // The returned pointer lets tests compare threads and watch their State.
    return thread;
}

// True when every thread has gone back to waiting for work: a thread clears its Executing state while
// still holding its lock, so only a successful TryAcquire shows that it can be lent again.
bool Idle(TPCCustomThreadPool& Pool, const std::vector<std::shared_ptr<TPCHostThread>>& Threads) {
    for (const auto& thread : Threads) {
        // State must equal Started exactly, so any extra bit such as Executing makes the thread
        // count as not idle. The lock must also be free, which TryAcquire shows without blocking.
        if (thread->State() != TPCHostThread::Started || !thread->TryAcquire()) {
            return false;
        }
        thread->ReleaseLock();
    }
    // Even when every listed thread is free, the pool itself must report no busy threads.
    return Pool.Busy() == 0;
}

// With the default fanout of 1 the pool has a single thread, lent only when it is idle. The work
// waits at the gate so the busy state can be checked before and after it finishes.
TEST_F(ThreadPoolTest, FanoutOneLendsItsOneThreadOnlyWhenIdle) {
    TPCThreadPool pool;
    TGate gate;
    std::atomic<bool> done{false};
    auto first = HandOver(pool, [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
        gate.Pass();
        done = true;
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), u"Test");

    std::shared_ptr<TPCHostThread> second;
    // A second acquisition fails even before Busy shows 1, because the first thread is still
    // locked or running.
    EXPECT_FALSE(pool.AcquireThread(second, u"Test"));
    EXPECT_EQ(second, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return pool.Busy() == 1; }));
    EXPECT_FALSE(pool.Available());
    EXPECT_FALSE(pool.AcquireThread(second, u"Test"));

    // Opening the gate lets the item finish. Only once Idle holds is the same thread lent again,
    // and the pool still counts one thread.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return done && Idle(pool, {first}); }));
    EXPECT_TRUE(pool.Available());
    ASSERT_TRUE(pool.AcquireThread(second, u"Test"));
    EXPECT_EQ(second, first);
    second->ReleaseLock();
    EXPECT_EQ(pool.ThreadCount(), 1);
}

// Three items held at the gate force the pool to make three threads. After they go idle, lowering
// the fanout to 1 leaves them in place until the next AcquireThread trims the pool.
TEST_F(ThreadPoolTest, LoweringFanoutDropsIdleThreadsAtTheNextAcquisition) {
    TPCThreadPool pool;
    std::atomic<int> epilogs{0};
    pool.SetOnEpilog([&](TPCObject*) { ++epilogs; });
    pool.SetFanout(3);
    TGate gate;
    std::vector<std::shared_ptr<TPCHostThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(
            HandOver(pool, [&](TPCObject*, const std::shared_ptr<IPCParams>&) { gate.Pass(); }));
        ASSERT_NE(threads.back(), nullptr);
        // Busy threads hold their own lock, so the next acquisition needs a new thread.
        ASSERT_TRUE(WaitUntil([&] { return (threads.back()->State() & TPCHostThread::Executing) != 0; }));
    }
    EXPECT_EQ(pool.ThreadCount(), 3);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return Idle(pool, threads); }));

    pool.SetFanout(1);
    std::shared_ptr<TPCHostThread> kept;
    // This acquisition does the trimming: two of the three idle threads are dropped here.
    ASSERT_TRUE(pool.AcquireThread(kept, u"Test"));
    kept->ReleaseLock();
    EXPECT_EQ(pool.ThreadCount(), 1);
    // The thread kept is the last one made. The two dropped ones each ran the epilog once and
    // reached Finished.
    EXPECT_EQ(kept, threads[2]);
    EXPECT_EQ(epilogs, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(threads[i]->State() & TPCHostThread::Finished, 0);
    }
}

TEST_F(ThreadPoolTest, AClearedPoolLendsNothing) {
    // Both paths, destroying the owner and calling ClearThreads, must give the same result. The
    // epilog runs once, the thread is Finished, and the pool is empty and lends nothing.
    for (bool byOwner : {false, true}) {
        SCOPED_TRACE(byOwner ? "owner destroyed" : "ClearThreads");
        auto owner = std::make_unique<TPCComponent>();
        TPCThreadPool pool(owner.get());
        std::atomic<int> epilogs{0};
        pool.SetOnEpilog([&](TPCObject*) { ++epilogs; });
        auto thread = HandOver(pool, [](TPCObject*, const std::shared_ptr<IPCParams>&) {});
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Idle(pool, {thread}); }));
        if (byOwner) {
            // Destroying the owner clears the pool, as ClearThreads does, and the pool then
            // reports no owner.
            owner.reset();
            EXPECT_EQ(pool.Owner(), nullptr);
        } else {
            pool.ClearThreads();
        }
        EXPECT_EQ(epilogs, 1);
        EXPECT_NE(thread->State() & TPCHostThread::Finished, 0);
        std::shared_ptr<TPCHostThread> none;
        EXPECT_FALSE(pool.AcquireThread(none, u"Test"));
        EXPECT_EQ(pool.ThreadCount(), 0);
    }
}

TEST_F(ThreadPoolTest, ErrorsOfWorkGoToTheirHandlerOrAreShownOnTheMainThread) {
    // PoolHandles installs a pool-wide OnException, and Item picks what the per-item handler does.
    // Shown says whether the error reaches the main thread's list, and HandledBy says which
    // handler saw it. The table shows that an item handler is used instead of the pool handler,
    // even when it leaves Handled false. A handler that raises has the error shown unless it set
    // Handled first.
    enum class ItemHandler { None, SetsHandled, LeavesIt, Raises, SetsHandledThenRaises };
    struct Case {
        const char* Name;
        ItemHandler Item;
        bool PoolHandles;
        bool Shown;
        const char* HandledBy;
    };
    const Case cases[] = {
        {"no handler anywhere", ItemHandler::None, false, true, ""},
        {"pool handler sets Handled", ItemHandler::None, true, false, "pool"},
        {"item handler sets Handled", ItemHandler::SetsHandled, true, false, "item"},
        {"item handler leaves it", ItemHandler::LeavesIt, true, true, "item"},
        {"item handler raises", ItemHandler::Raises, false, true, "item"},
        {"item handler sets Handled, then raises", ItemHandler::SetsHandledThenRaises, false, false, "item"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TPCComponent owner;
        TPCThreadPool pool(&owner);
        TPCObject itemObject;
        // The handlers run on the pool's thread while the test reads their records on its own
        // thread, so the mutex guards what they write.
        std::mutex mutex;
        std::string handledBy;
        TPCObject* sender = nullptr;
        std::string message;
        if (test.PoolHandles) {
            pool.SetOnException([&](TPCObject* Sender, const std::exception& E, bool& Handled) {
                std::lock_guard lock(mutex);
                handledBy = "pool";
                sender = Sender;
                message = E.what();
                Handled = true;
            });
        }
        TPCExceptionHandler itemHandler;
        if (test.Item != ItemHandler::None) {
            itemHandler.Object = &itemObject;
            itemHandler.Code = [&, kind = test.Item](TPCObject* Sender, const std::exception& E,
                                                     bool& Handled) {
                {
                    std::lock_guard lock(mutex);
                    handledBy = "item";
                    sender = Sender;
                    message = E.what();
                }
                // Handled is set before a possible throw, which is how the SetsHandledThenRaises
                // case keeps its error from being shown.
                Handled = kind == ItemHandler::SetsHandled || kind == ItemHandler::SetsHandledThenRaises;
                if (kind == ItemHandler::Raises || kind == ItemHandler::SetsHandledThenRaises) {
                    throw Exception("handler failed");
                }
            };
        }
        std::atomic<int> ran{0};
        auto failing = [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
            ++ran;
            throw Exception("Checking for updates failed");
        };
        // The item handler travels with the item as the OnError of Execute, while the pool handler
        // applies to all items.
        auto thread = HandOver(pool, failing, itemHandler);
        ASSERT_NE(thread, nullptr);
        // The test also waits for Idle, so the next HandOver finds the single thread free instead
        // of failing.
        ASSERT_TRUE(WaitUntil([&] { return ran == 1 && Idle(pool, {thread}); }));
        // The thread survives and takes the next item.
        std::atomic<bool> next{false};
        ASSERT_NE(HandOver(pool, [&](TPCObject*, const std::shared_ptr<IPCParams>&) { next = true; }),
                  nullptr);
        ASSERT_TRUE(WaitUntil([&] { return next.load(); }));

        // Errors reach the main thread in posting order: once a marker posted now is shown, the
        // work's error would have been shown before it.
        PostException(std::make_exception_ptr(Exception("marker")));
        ASSERT_TRUE(RunUntil([&] { return !Shown().empty() && Shown().back() == "marker"; }));
        std::vector<std::string> expected;
        if (test.Shown) {
            expected.push_back("Checking for updates failed");
        }
        expected.push_back("marker");
        EXPECT_EQ(Shown(), expected);
        // The failure did not cost the pool its thread; the same one took the next item.
        EXPECT_EQ(pool.ThreadCount(), 1);
        pool.ClearThreads();
        // The pool's threads have ended: what their handlers recorded can be read without the lock.
        EXPECT_EQ(handledBy, test.HandledBy);
        if (*test.HandledBy != '\0') {
            EXPECT_EQ(message, "Checking for updates failed");
            // The sender is the item handler's Object when the item handler ran, or the pool's
            // owner when the pool handler ran.
            EXPECT_EQ(sender, handledBy == "item" ? &itemObject : static_cast<TPCObject*>(&owner));
        }
        ClearShown();
    }
}

// The first prolog raises, so the first thread ends in Failed without running the work, and its
// error is shown on the main thread. The next acquisition then makes a new thread, and later
// prologs succeed.
TEST_F(ThreadPoolTest, APrologThatRaisesFailsTheThreadWhichIsReplacedNextTime) {
    TPCComponent owner;
    TPCThreadPool pool(&owner);
    std::atomic<int> prologs{0};
    std::atomic<int> epilogs{0};
    pool.SetOnProlog([&](TPCObject*) {
        if (++prologs == 1) {
            throw Exception("Cannot open the network");
        }
    });
    pool.SetOnEpilog([&](TPCObject*) { ++epilogs; });
    std::atomic<int> ran{0};
    auto work = [&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++ran; };

    auto failed = HandOver(pool, work);
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return failed->State() == TPCHostThread::Failed; }));
    ASSERT_TRUE(RunUntil([&] { return Shown().size() == 1; }));
    EXPECT_EQ(Shown()[0], "Cannot open the network");
    EXPECT_EQ(ran, 0);

    auto replacement = HandOver(pool, work);
    ASSERT_NE(replacement, nullptr);
    // The failed thread is not lent again. The replacement is a different thread, and the pool
    // still counts one.
    EXPECT_NE(replacement, failed);
    ASSERT_TRUE(WaitUntil([&] { return ran == 1; }));
    EXPECT_EQ(pool.ThreadCount(), 1);
    EXPECT_NE(failed->State() & TPCHostThread::Finished, 0);
    // The failed thread's epilog never ran. Only ClearThreads runs the epilog, for the
    // replacement.
    EXPECT_EQ(epilogs, 0);
    pool.ClearThreads();
    EXPECT_EQ(epilogs, 1);
}

// Work that made a result object and then failed tells its caller, inside the caller's next wait.
TEST_F(ThreadPoolTest, AWaitingCallerLearnsThatItsWorkFailed) {
    TPCThreadPool pool;
    pool.SetOnException([](TPCObject*, const std::exception&, bool& Handled) { Handled = true; });
    std::atomic<bool> ran{false};
    auto thread = HandOver(pool, [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
        // SetResultParams makes a result object for the waiting caller before the work throws.
        SetResultParams({true});
        ran = true;
        throw Exception("Sending failed");
    });
    ASSERT_NE(thread, nullptr);
    std::string error;
    try {
        // The caller blocks in AlertableWait with a long timeout. The failure arrives there as
        // EPCThreadCalleeError with a fixed message rather than the work's own message, even
        // though the pool handler marked the error handled.
        AlertableWait(600'000);
    } catch (const EPCThreadCalleeError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Execution of ThreadedAction Failed");
    EXPECT_TRUE(ran);
}

TEST_F(ThreadPoolTest, FanoutStaysWithinItsRange) {
    TPCThreadPool pool;
    EXPECT_EQ(pool.Fanout(), 1);
    // Fanout starts at 1. Per the pairs of set and read values, SetFanout turns 0 into 1, keeps 5
    // and 20, and caps 21 and 255 at 20.
    for (auto [set, read] : {std::pair<int, int>{0, 1}, {5, 5}, {20, 20}, {21, 20}, {255, 20}}) {
        pool.SetFanout(static_cast<std::uint8_t>(set));
        EXPECT_EQ(pool.Fanout(), read) << set;
    }
}

} // namespace
} // namespace vistrel
