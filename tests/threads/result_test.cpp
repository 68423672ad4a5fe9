/*
 * Tests TPCResultProxy waiting and the per-host-thread result object. WaitFor blocks the calling
 * host thread until Signal or the timeout; Waiters counts blocked threads and Done records that a
 * signal came. A signal sends a call to the waiting host thread, which the wait consumes, so no
 * call stays queued afterwards. GetResultObject returns one result object per host thread, filled
 * by SetResultParams on that thread.
 */
#include "ThreadsTesting.h"

#include "threads/PCHostThread.h"
#include "threads/PCParam.h"
#include "threads/PCResultProxy.h"
#include "threads/PCTimer.h"

#include <atomic>

namespace vistrel {
namespace {

using test::WaitUntil;

using ResultTest = test::ThreadsTest;

// Runs Body on the main thread or on a thread of its own.
void On(bool MainThread, const std::function<void()>& Body) {
    // Body runs inline for the main thread or on a new std::thread joined before returning, so
    // locals it captures by reference stay valid.
    if (MainThread) {
        Body();
    } else {
        std::thread(Body).join();
    }
}

TEST_F(ResultTest, WaitForReturnsWhenSignalledOrWhenTheTimeIsUp) {
    enum class Moment { SignalWhileWaiting, SignalBeforeWaiting, NoSignal };
    struct Case {
        const char* Name;
        bool OnMain;
        Moment When;
        std::int64_t Wait;
        std::int64_t AtLeast;
        std::int64_t Below;
    };
    // Durations are in the units of LibraryTimer().Elapsed(): a signalled wait must end far below
    // its long timeout, an unsignalled one must last at least its timeout.
    const Case cases[] = {
        {"signalled while the main thread waits", true, Moment::SignalWhileWaiting, 600'000, 0, 60'000},
        {"signalled while another thread waits", false, Moment::SignalWhileWaiting, 600'000, 0, 60'000},
        {"signalled before the wait", true, Moment::SignalBeforeWaiting, 600'000, 0, 1'000},
        {"never signalled, main thread", true, Moment::NoSignal, 80, 80, 60'000},
        {"never signalled, other thread", false, Moment::NoSignal, 80, 80, 60'000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        auto result = std::make_shared<TPCResultProxy>();
        std::int64_t took = -1;
        bool callLeftQueued = true;
        On(test.OnMain, [&] {
            std::shared_ptr<TPCHostThread> caller = CurrentHostThread();
            std::thread signaller;
            if (test.When == Moment::SignalBeforeWaiting) {
                // A signal sent before the wait starts must still let WaitFor return at once.
                result->Signal(caller);
            } else if (test.When == Moment::SignalWhileWaiting) {
                signaller = std::thread([&] {
                    // The signaller waits until the waiter is blocked, so the signal arrives
                    // during the wait rather than before it.
                    ASSERT_TRUE(WaitUntil([&] { return result->Waiters() == 1; }));
                    result->Signal(caller);
                });
            }
            const std::int64_t start = LibraryTimer().Elapsed();
            result->WaitFor(test.Wait);
            took = LibraryTimer().Elapsed() - start;
            if (signaller.joinable()) {
                signaller.join();
            }
            callLeftQueued = caller->HasQueuedCalls();
        });
        EXPECT_GE(took, test.AtLeast);
        EXPECT_LT(took, test.Below);
        EXPECT_EQ(result->Waiters(), 0);
        EXPECT_EQ(result->Done(), test.When != Moment::NoSignal);
        // A signal wakes only a thread that waits, and the wait took the call it was sent.
        EXPECT_FALSE(callLeftQueued);
    }
}

TEST_F(ResultTest, EachHostThreadHasOneResultObjectAtATime) {
    // A null host thread has no result object.
    EXPECT_EQ(GetResultObject(nullptr), nullptr);
    std::shared_ptr<IPCResultParams> withResults;
    std::shared_ptr<IPCResultParams> withoutResults;
    std::shared_ptr<IPCResultParams> again;
    std::thread([&] {
        SetResultParams({true});
        withResults = GetResultObject(CurrentHostThread());
        // Asking twice on the same thread returns the same object.
        again = GetResultObject(CurrentHostThread());
    }).join();
    // A thread that set no results still gets its own, empty object.
    std::thread([&] { withoutResults = GetResultObject(CurrentHostThread()); }).join();

    ASSERT_NE(withResults, nullptr);
    EXPECT_EQ(withResults, again);
    ASSERT_EQ(withResults->Count(), 1);
    EXPECT_TRUE(withResults->Param(0).AsBoolean());
    EXPECT_EQ(withResults->Name(), u"");
    ASSERT_NE(withoutResults, nullptr);
    EXPECT_NE(withoutResults, withResults);
    EXPECT_EQ(withoutResults->Count(), 0);
}

} // namespace
} // namespace vistrel
