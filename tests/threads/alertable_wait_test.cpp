/*
 * Tests for AlertableWait and AlertableSleep on a started library, plus one test without it. They
 * check that a wait ends when its time is up, when a pending call's handler returns false, or when
 * a quit request makes it throw EPCApplicationTerminated. They also check that while a wait runs
 * it handles queued calls and main-loop events. A pending call reaches a waiting thread in two
 * steps: QueueCall puts a closure on the host thread, and that closure, run inside the wait,
 * installs the handler with SetPendingCall. Timed covers both the test's own thread and a fresh
 * std::thread.
 */
#include "ThreadsTesting.h"

#include "threads/IPCAPCHandler.h"
#include "threads/PCHostThread.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCTimer.h"

#include <atomic>
#include <chrono>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class AlertableWaitTest : public test::ThreadsTest {
protected:
    // Runs Wait on the main thread or on a thread of its own, and returns how long it took in the
    // library's milliseconds.
    std::int64_t Timed(bool OnMainThread, const std::function<void()>& Wait) {
        // Captured by reference so one lambda serves both paths; on the thread path, the join
        // below makes the write visible before the return reads it.
        std::int64_t took = 0;
        auto timed = [&] {
            const std::int64_t start = LibraryTimer().Elapsed();
            Wait();
            took = LibraryTimer().Elapsed() - start;
        };
        if (OnMainThread) {
            timed();
        } else {
            std::thread(timed).join();
        }
        return took;
    }
};

// Says whether the wait goes on, and counts its calls.
class TCountingHandler : public IPCAPCHandler {
public:
    explicit TCountingHandler(bool GoOn) : goOn_(GoOn) {}
    // Runs on the waiting thread; its result is what the wait uses to decide whether to go on.
    bool HandleCall() override {
        ++calls;
        return goOn_;
    }
    // Atomic because HandleCall may run on another thread than the one that reads the count.
    std::atomic<int> calls{0};

private:
    bool goOn_;
};

TEST_F(AlertableWaitTest, ReturnsWhenTheTimeIsUp) {
    for (bool onMain : {true, false}) {
        SCOPED_TRACE(onMain ? "main thread" : "other thread");
        // Zero and negative times must not block; the 1000 ms bound only checks that, not an exact
        // duration.
        EXPECT_LT(Timed(onMain, [] { AlertableWait(0); }), 1000);
        EXPECT_LT(Timed(onMain, [] { AlertableWait(-5); }), 1000);
        const std::int64_t took = Timed(onMain, [] { AlertableWait(50); });
        // A 50 ms wait lasts at least its full time; the 5000 ms ceiling allows for slow
        // scheduling.
        EXPECT_GE(took, 50);
        EXPECT_LT(took, 5000);
    }
}

TEST_F(AlertableWaitTest, APendingCallEndsTheWaitOrLetsItGoOn) {
    struct Case {
        const char* Name;
        bool OnMain;
        bool GoOn;
        std::int64_t Wait;
    };
    // Stop cases wait ten minutes, so only the handler can bring them under the 60'000 ms bound;
    // go-on cases must last their full 150 ms.
    const Case cases[] = {
        {"main thread, stop waiting", true, false, 600'000},
        {"other thread, stop waiting", false, false, 600'000},
        {"main thread, go on waiting", true, true, 150},
        {"other thread, go on waiting", false, true, 150},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Shared so the queued closure keeps the handler alive until it has run, whichever thread
        // runs it.
        auto handler = std::make_shared<TCountingHandler>(test.GoOn);
        std::atomic<TPCHostThread*> waiter{nullptr};
        auto queueTo = [handler](TPCHostThread* Host) {
            Host->QueueCall([Host, handler] { Host->SetPendingCall(handler); });
        };
        // A call that ends the wait comes from another thread while the wait runs; one that lets it
        // go on is queued before, so it surely runs inside the short wait.
        std::thread signaller([&] {
            if (!test.GoOn) {
                // The signaller needs the waiting thread's host object, so it spins until the
                // waiter has published it.
                ASSERT_TRUE(WaitUntil([&] { return waiter.load() != nullptr; }));
                queueTo(waiter);
            }
        });
        const std::int64_t took = Timed(test.OnMain, [&] {
            // Set inside Timed so it is the host thread of whichever thread actually waits.
            waiter = CurrentHostThread().get();
            if (test.GoOn) {
                queueTo(waiter);
            }
            AlertableWait(test.Wait);
        });
        signaller.join();
        // Exactly one call in every case: a handler returning true does not get called again
        // within the wait.
        EXPECT_EQ(handler->calls, 1);
        if (test.GoOn) {
            EXPECT_GE(took, test.Wait);
        } else {
            EXPECT_LT(took, 60'000);
        }
    }
}

TEST_F(AlertableWaitTest, KeepsTheMainThreadsEventsFlowing) {
    std::shared_ptr<TPCHostThread> main = CurrentHostThread();
    // Returns false, so once installed it ends the ten-minute wait.
    auto stop = std::make_shared<TCountingHandler>(false);
    std::atomic<bool> handled{false};
    // The posted call can only run inside the wait; it then ends the wait itself.
    std::thread poster([&] {
        // This event can only run if the wait itself processes main-loop events, since the test
        // thread is blocked in AlertableWait below.
        loop.Post([&, stop] {
            handled = true;
            main->QueueCall([main, stop] { main->SetPendingCall(stop); });
        });
    });
    // Would block for ten minutes if main-loop events were not handled inside the wait.
    AlertableWait(600'000);
    poster.join();
    EXPECT_TRUE(handled);
    EXPECT_EQ(stop->calls, 1);
}

TEST_F(AlertableWaitTest, AQuitRequestEndsTheWaitAndStaysPosted) {
    // PostQuit(7) from another thread ends the wait with an exception.
    std::thread quitter([&] { loop.PostQuit(7); });
    std::string error;
    try {
        AlertableWait(600'000);
    } catch (const EPCApplicationTerminated& e) {
        error = e.what();
    }
    quitter.join();
    // The quit request is left posted, so Run below still returns its code 7.
    EXPECT_EQ(error, "Application Terminated");
    // The main loop still gets the request.
    EXPECT_EQ(loop.Run(), 7);
}

TEST_F(AlertableWaitTest, AlertableSleepRunsQueuedCalls) {
    std::shared_ptr<TPCHostThread> host = CurrentHostThread();
    int ran = 0;
    host->QueueCall([&] { ++ran; });
    host->QueueCall([&] { ++ran; });
    // Returns true because it ran queued calls; both run in a single zero-length sleep.
    EXPECT_TRUE(AlertableSleep(0));
    EXPECT_EQ(ran, 2);
    // With nothing queued it returns false, both at once and after the full 20 ms.
    EXPECT_FALSE(AlertableSleep(0));
    EXPECT_FALSE(AlertableSleep(20));

    std::thread caller([&] {
        // Yield does not fix the order: the call may be queued before or during the sleep, and
        // either way the sleep runs it and returns true.
        std::this_thread::yield();
        host->QueueCall([&] { ++ran; });
    });
    EXPECT_TRUE(AlertableSleep(600'000));
    caller.join();
    EXPECT_EQ(ran, 3);
}

TEST(AlertableWaitWithoutLibraryTest, UseBeforeStartIsAClearError) {
    // A plain TEST, so no fixture started the library; the assertion makes sure of that.
    ASSERT_FALSE(ThreadsModuleStarted());
    try {
        AlertableWait(10);
        FAIL() << "waited without the library";
    } catch (const EPCThread& error) {
        EXPECT_STREQ(error.what(), "The background-work library is not started");
    }
}

} // namespace
} // namespace vistrel
