/*
 * Tests Synchronizer, which runs a function on the main thread for a caller on any thread. From
 * the main thread it calls the function directly; from another thread it posts the call to the
 * main-thread loop and, when asked to wait, blocks until the loop ran it. Errors of posted calls
 * are shown instead of rethrown, a main thread that leaves its queue unhandled past the hang
 * threshold is given up on, and stopping a pool thread ends its waiting call with
 * EPCThreadTerminated. The fixture starts the synchronizer on the test's loop before each test and
 * stops it after.
 */
#include "ThreadsTesting.h"

#include "threads/Exception.h"
#include "threads/PCHostThread.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

#include <atomic>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// Binds the synchronizer to the base fixture's main-thread loop for each test, stopping it before
// the base teardown.
class SynchronizerTest : public test::ThreadsTest {
protected:
    void SetUp() override {
        ThreadsTest::SetUp();
        StartSynchronizer(loop);
    }
    void TearDown() override {
        StopSynchronizer();
        ThreadsTest::TearDown();
    }
};

TEST_F(SynchronizerTest, OnTheMainThreadTheMethodIsCalledAtOnce) {
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        bool called = false;
        // A direct call posts nothing, so neither the pending nor the handled count changes,
        // whether or not it waits.
        const std::uint64_t handled = loop.HandledCount();
        Synchronizer().Synchronize(wait, [&] { called = true; });
        EXPECT_TRUE(called);
        EXPECT_EQ(loop.PendingCount(), 0);
        EXPECT_EQ(loop.HandledCount(), handled);
    }
    // A direct call is a plain call: its error reaches the caller.
    EXPECT_THROW(Synchronizer().Synchronize(true, [] { throw Exception("direct"); }), Exception);
}

TEST_F(SynchronizerTest, AWaitingCallReturnsOnlyAfterTheMethodRanOnTheMainThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::atomic<bool> returned{false};
    std::thread::id methodThread;
    std::thread caller([&] {
        Synchronizer().Synchronize(true, [&] {
            methodThread = std::this_thread::get_id();
            ran = true;
        });
        ranBeforeReturn = ran.load();
        returned = true;
    });
    // RunUntil lets the main loop handle its events while polling, which is what allows the
    // waiting call on the caller thread to finish.
    ASSERT_TRUE(RunUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(methodThread, std::this_thread::get_id());
}

TEST_F(SynchronizerTest, AWaitingCallFromAnActionsWorkUpdatesTheMainThreadInOrder) {
    TPCThreadedAction download;
    std::vector<int> progress;
    std::atomic<bool> done{false};
    download.SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) {
        for (int percent = 0; percent <= 100; percent += 25) {
            // Each progress step waits, so the updates reach the main thread in the order they
            // were sent.
            Synchronizer().Synchronize(true, [&progress, percent] { progress.push_back(percent); });
        }
        done = true;
    });
    ASSERT_NE(download.Execute(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return done.load(); }));
    EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75, 100}));
}

TEST_F(SynchronizerTest, ACallThatDoesNotWaitReturnsAtOnceAndRunsLater) {
    std::atomic<bool> ran{false};
    std::atomic<int> pendingOnReturn{-1};
    std::thread caller([&] {
        Synchronizer().Synchronize(false, [&] { ran = true; });
        // Read right after the call returns: the call is posted but not yet handled.
        pendingOnReturn = loop.PendingCount();
    });
    caller.join();
    EXPECT_EQ(pendingOnReturn, 1);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(RunUntil([&] { return ran.load(); }));
}

TEST_F(SynchronizerTest, AnErrorOfTheMethodIsShownAndTheNextCallWorks) {
    std::atomic<int> returned{0};
    bool second = false;
    std::thread caller([&] {
        // The thrown error is not rethrown to the caller; it is shown on the main thread and the
        // caller goes on to its next call.
        Synchronizer().Synchronize(true, [] { throw Exception("Cannot write the file"); });
        ++returned;
        Synchronizer().Synchronize(true, [&] { second = true; });
        ++returned;
    });
    ASSERT_TRUE(RunUntil([&] { return returned == 2; }));
    caller.join();
    EXPECT_TRUE(second);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Cannot write the file"});
    EXPECT_TRUE(ShownOnMainThread());
}

TEST_F(SynchronizerTest, AHungMainThreadIsGivenUpAndTheCallIsNeverMade) {
    Synchronizer().SetHangThreshold(100ms);
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        Synchronizer().Synchronize(true, [&] { ran = true; });
        returned = true;
    });
    // The main thread handles nothing meanwhile, as if it were hung.
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
    caller.join();
    // The given-up call is still posted in the loop.
    EXPECT_EQ(loop.PendingCount(), 1);

    // Still hung: the next waiting call is not even posted.
    std::thread again([&] { Synchronizer().Synchronize(true, [&] { ran = true; }); });
    again.join();
    EXPECT_EQ(loop.PendingCount(), 1);

    // Once the main thread handles its queue again, the call that was given up stays undone, and
    // new calls work.
    loop.ProcessEvents(0);
    EXPECT_FALSE(ran);
    std::atomic<bool> later{false};
    std::thread recovered([&] { Synchronizer().Synchronize(true, [&] { later = true; }); });
    ASSERT_TRUE(RunUntil([&] { return later.load(); }));
    recovered.join();
    EXPECT_FALSE(ran);
}

// Destroying an action whose work waits for the main thread must not wait for the hang threshold:
// the main thread is busy destroying and handles no calls.
TEST_F(SynchronizerTest, StoppingAPoolThreadEndsItsWaitingCall) {
    // A long threshold, so only termination can end the wait within the time checked below.
    Synchronizer().SetHangThreshold(600s);
    auto action = std::make_unique<TPCThreadedAction>();
    std::atomic<bool> waiting{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> terminated{false};
    action->SetOnExecute([&](TPCObject*, const std::shared_ptr<IPCParams>&) {
        waiting = true;
        try {
            Synchronizer().Synchronize(true, [&] { ran = true; });
        } catch (const EPCThreadTerminated&) {
            terminated = true;
            // Rethrows so the termination still ends the work.
            throw;
        }
    });
    ASSERT_NE(action->Execute(), nullptr);
    // Waits until the work is blocked in its posted call.
    ASSERT_TRUE(WaitUntil([&] { return waiting && loop.PendingCount() == 1; }));
    const auto before = std::chrono::steady_clock::now();
    action.reset();
    // Destroying the action must end the waiting call long before the threshold.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 60s);
    EXPECT_TRUE(terminated);
    loop.ProcessEvents(0);
    EXPECT_FALSE(ran);
    // The termination is not shown as an error.
    EXPECT_TRUE(Shown().empty());
}

TEST(SynchronizerWithoutLibraryTest, TheSynchronizerNeedsAMainThreadQueue) {
    // Before the threads module is started there is no main-thread queue, so getting the
    // synchronizer throws.
    EXPECT_THROW(Synchronizer(), EPCThread);
    TMainThreadLoop loop;
    StartThreadsModule(loop);
    // Created on first use, for the library's main thread.
    bool called = false;
    Synchronizer().Synchronize(true, [&] { called = true; });
    EXPECT_TRUE(called);
    StopSynchronizer();
    StopThreadsModule();
}

} // namespace
} // namespace vistrel
