/*
 * Tests TPCHostThread, which wraps a pool thread or an adopted thread, and THostThreadList.
 * StartPoolThread returns a thread whose lock the caller holds. The test hands it an item with
 * Execute, and ReleaseLock then lets the thread take and run it. The guest's Prolog is called when
 * the thread starts, Execute for the item, and Epilog when Stop ends the thread. TRecordingGuest
 * stands in for a pool and records these calls. The tests cover Execute being refused, a guest
 * refusing the thread, Stop while idle or working, thread adoption through CurrentHostThread, the
 * list's limit and pending-call handlers.
 */
#include "ThreadsTesting.h"

#include "threads/HostThreadList.h"
#include "threads/IPCExecuteProxy.h"
#include "threads/PCHostThread.h"
#include "threads/PCParam.h"
#include "threads/PCThreadErrors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::TGate;
using test::ThreadsTest;
using test::WaitUntil;

// A guest like a pool, reduced to what host threads need: it records its calls and runs the item's
// execute handler, then its complete handler.
class TRecordingGuest : public IPCThreadGuest {
public:
    // The return value accepts or refuses the thread; a refusal leaves it Failed without running
    // its item.
    bool Prolog() override {
        ++prologs;
        return acceptThreads;
    }

    void Epilog() override {
        // Recorded so a test can check that Epilog runs on the pool thread itself.
        epilogThread = std::this_thread::get_id();
        ++epilogs;
    }

    void Execute(const std::shared_ptr<IPCExecuteProxy>& WorkItem) override {
        try {
            // The execute handler receives the host thread as sender and the work item as its
            // params.
            WorkItem->GetExecuteHandler()(WorkItem->HostThread(), WorkItem);
            // The complete handler is optional; tests that pass {} skip it.
            if (WorkItem->GetCompleteHandler()) {
                WorkItem->GetCompleteHandler()(WorkItem->CallerThread());
            }
        } catch (const EPCThreadTerminated&) {
            terminatedInWork = true;
            // Rethrown after recording, so the host thread still sees the termination and ends.
            throw;
        }
    }

    // Atomic because the pool thread writes these while the test thread reads them.
    std::atomic<bool> acceptThreads{true};
    std::atomic<int> prologs{0};
    std::atomic<int> epilogs{0};
    std::atomic<bool> terminatedInWork{false};
    std::atomic<std::thread::id> epilogThread{};
};

using HostThreadTest = ThreadsTest;

TEST_F(HostThreadTest, RunsWorkOnThePoolThreadWithItsArgumentsAndCaller) {
    TRecordingGuest guest;
    auto host = TPCHostThread::StartPoolThread(guest, true);
    std::mutex mutex;
    std::optional<std::thread::id> workThread;
    TPCObject* sender = nullptr;
    std::u16string argument;
    std::shared_ptr<TPCHostThread> caller;
    std::atomic<bool> completed{false};

    // The first list gives the item's values; the handler reads Param(0) back as "news".
    host->Execute(
        {std::u16string(u"news")}, {},
        [&](TPCObject* Sender, const std::shared_ptr<IPCParams>& Params) {
            std::lock_guard lock(mutex);
            workThread = std::this_thread::get_id();
            sender = Sender;
            argument = Params->Param(0).AsWideString();
        },
        [&](const std::shared_ptr<TPCHostThread>& CallerThread) {
            std::lock_guard lock(mutex);
            caller = CallerThread;
            completed = true;
        });
    // Until the lock is released, the pool thread cannot take the item.
    host->ReleaseLock();
    ASSERT_TRUE(WaitUntil([&] { return completed.load(); }));
    // After the work, the state returns to Started, ready for another item.
    ASSERT_TRUE(WaitUntil([&] { return host->State() == TPCHostThread::Started; }));

    std::lock_guard lock(mutex);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(workThread, host->ThreadId());
    EXPECT_EQ(sender, host.get());
    EXPECT_EQ(argument, u"news");
    // Execute was called from the test's main thread, so its host thread is reported as the
    // caller.
    EXPECT_EQ(caller, CurrentHostThread());
    EXPECT_TRUE(caller->IsMainThread());
    EXPECT_EQ(guest.prologs, 1);
    // Stop returns only after the thread's Epilog has run, as the next check shows.
    host->Stop();
    EXPECT_EQ(guest.epilogs, 1);
}

// Work handed over at once after the thread was created runs: the creator holds the new thread's
// lock before the thread runs, and Execute waits until the thread has started.
TEST_F(HostThreadTest, WorkHandedOverRightAfterCreationRuns) {
    TRecordingGuest guest;
    std::atomic<int> ran{0};
    // Repeated 20 times to give the race between thread creation and hand-over a chance to show.
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        auto host = TPCHostThread::StartPoolThread(guest, true);
        host->Execute({}, {}, [&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++ran; }, {});
        host->ReleaseLock();
        // The guest and counter are shared across iterations, so after iteration i the count is i.
        EXPECT_TRUE(WaitUntil([&] { return ran == i; }));
        host->Stop();
    }
}

TEST_F(HostThreadTest, ExecuteOnABusyFailedOrFinishedThreadRaisesAndChangesNothing) {
    // Adopted covers the test thread's own host thread, which never accepts work.
    enum class Situation { WorkPending, Executing, Failed, Finished, Adopted };
    struct Case {
        const char* Name;
        Situation Kind;
    };
    const Case cases[] = {
        {"work pending", Situation::WorkPending},
        {"executing", Situation::Executing},
        {"failed", Situation::Failed},
        {"finished", Situation::Finished},
        {"adopted thread", Situation::Adopted},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TRecordingGuest guest;
        TGate gate;
        std::atomic<int> firstRan{0};
        std::atomic<int> secondRan{0};
        // Blocks in the gate until it is opened, so the thread stays Executing for as long as
        // needed.
        auto first = [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
            gate.Pass();
            ++firstRan;
        };
        // A new pool thread comes with its lock held for us, as the pool hands it out.
        std::shared_ptr<TPCHostThread> host = test.Kind == Situation::Adopted
                                                  ? CurrentHostThread()
                                                  : TPCHostThread::StartPoolThread(guest, true);
        switch (test.Kind) {
        case Situation::WorkPending:
            // Still holding the lock keeps the pool thread from taking the item.
            host->Execute({}, {}, first, {});
            break;
        case Situation::Executing:
            host->Execute({}, {}, first, {});
            host->ReleaseLock();
            // State is a bit set; only the Executing bit is tested here.
            ASSERT_TRUE(WaitUntil([&] { return (host->State() & TPCHostThread::Executing) != 0; }));
            break;
        case Situation::Failed:
            guest.acceptThreads = false;
            host->Execute({}, {}, first, {});
            host->ReleaseLock();
            ASSERT_TRUE(WaitUntil([&] { return host->State() == TPCHostThread::Failed; }));
            break;
        case Situation::Finished:
            host->ReleaseLock();
            host->Stop();
            break;
        case Situation::Adopted:
            break;
        }
        // Snapshot taken so the refusal can be shown to change nothing.
        const std::uint8_t before = host->State();
        try {
            host->Execute({}, {}, [&](TPCObject*, const std::shared_ptr<IPCParams>&) { ++secondRan; }, {});
            FAIL() << "the second item was accepted";
        } catch (const EPCThreadBusy& error) {
            EXPECT_STREQ(error.what(), "Execute: Thread busy");
        }
        EXPECT_EQ(host->State(), before);
        if (test.Kind == Situation::WorkPending) {
            // Only WorkPending still holds the lock; the other cases released it or never had it.
            host->ReleaseLock();
        }
        // Opening the gate lets the first item finish, so Stop does not wait on it.
        gate.Open();
        if (test.Kind == Situation::WorkPending || test.Kind == Situation::Executing) {
            EXPECT_TRUE(WaitUntil([&] { return firstRan == 1; }));
        }
        host->Stop();
        EXPECT_EQ(secondRan, 0);
    }
}

TEST_F(HostThreadTest, AThreadWhoseGuestRefusesItFailsWithoutRunningTheItem) {
    TRecordingGuest guest;
    guest.acceptThreads = false;
    auto host = TPCHostThread::StartPoolThread(guest, true);
    std::atomic<bool> ran{false};
    host->Execute({}, {}, [&](TPCObject*, const std::shared_ptr<IPCParams>&) { ran = true; }, {});
    host->ReleaseLock();
    ASSERT_TRUE(WaitUntil([&] { return host->State() == TPCHostThread::Failed; }));
    // A failed thread cannot be acquired again.
    EXPECT_FALSE(host->TryAcquire());
    host->Stop();
    EXPECT_FALSE(ran);
    EXPECT_EQ(guest.prologs, 1);
    // A refused Prolog is not paired with an Epilog.
    EXPECT_EQ(guest.epilogs, 0);
    EXPECT_NE(host->State() & TPCHostThread::Finished, 0);
}

TEST_F(HostThreadTest, StopOfAnIdleThreadReturnsPromptlyAfterItsEpilog) {
    TRecordingGuest guest;
    auto host = TPCHostThread::StartPoolThread(guest, true);
    host->Execute({}, {}, [](TPCObject*, const std::shared_ptr<IPCParams>&) {}, {});
    host->ReleaseLock();
    // Waits for both the Started state and the Prolog, so Stop meets a thread that is idle.
    ASSERT_TRUE(WaitUntil([&] { return host->State() == TPCHostThread::Started && guest.prologs == 1; }));
    const std::thread::id poolThread = host->ThreadId();

    const auto before = std::chrono::steady_clock::now();
    host->Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    // A loose bound that only checks Stop does not hang on an idle thread.
    EXPECT_LT(took, 2s);
    EXPECT_EQ(guest.epilogs, 1);
    EXPECT_EQ(guest.epilogThread.load(), poolThread);
    EXPECT_EQ(host->State() & TPCHostThread::Failed, 0);
    EXPECT_NE(host->State() & TPCHostThread::Finished, 0);
}

TEST_F(HostThreadTest, StopEndsWorkAtItsNextAlertablePointOrWaitsForIt) {
    struct Case {
        const char* Name;
        bool Alertable;
    };
    const Case cases[] = {{"waiting alertably", true}, {"busy without alertable point", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TRecordingGuest guest;
        auto host = TPCHostThread::StartPoolThread(guest, true);
        std::atomic<bool> working{false};
        std::atomic<bool> returned{false};
        TGate gate;
        host->Execute({}, {},
                      [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
                          working = true;
                          if (test.Alertable) {
                              // Stop makes this wait throw EPCThreadTerminated, which the guest
                              // records and rethrows, so returned stays false.
                              AlertableWait(600'000);
                          } else {
                              gate.Pass();
                          }
                          returned = true;
                      },
                      {});
        host->ReleaseLock();
        ASSERT_TRUE(WaitUntil([&] { return working.load(); }));
        std::thread opener;
        if (!test.Alertable) {
            // Opened only once Stop is under way, so Stop has to wait for the work.
            opener = std::thread([&] {
                // Waits until Stop has set the terminate request, so the gate opens only while
                // Stop is waiting for the work.
                WaitUntil([&] { return host->TerminateRequested(); });
                gate.Open();
            });
        }
        host->Stop();
        if (opener.joinable()) {
            opener.join();
        }
        // Alertable work is cut short; work without an alertable point runs to its end.
        EXPECT_EQ(returned.load(), !test.Alertable);
        EXPECT_EQ(guest.terminatedInWork.load(), test.Alertable);
        EXPECT_EQ(guest.epilogs, 1);
        EXPECT_NE(host->State() & TPCHostThread::Finished, 0);
    }
}

TEST_F(HostThreadTest, AThreadCannotStopItself) {
    TRecordingGuest guest;
    auto host = TPCHostThread::StartPoolThread(guest, true);
    std::string error;
    std::atomic<bool> done{false};
    host->Execute({}, {},
                  [&](TPCObject*, const std::shared_ptr<IPCParams>&) {
                      try {
                          // Stop called on its own thread from inside its work raises EPCThread
                          // instead of waiting for itself.
                          host->Stop();
                      } catch (const EPCThread& e) {
                          error = e.what();
                      }
                      done = true;
                  },
                  {});
    host->ReleaseLock();
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_EQ(error, "A pool thread cannot stop itself");
    // The test thread can stop it once the work has returned.
    host->Stop();
}

TEST_F(HostThreadTest, ThreadsAreAdoptedOnceAndTheMainThreadIsKnown) {
    std::shared_ptr<TPCHostThread> main = CurrentHostThread();
    // A second call on the same thread returns the same object.
    EXPECT_EQ(CurrentHostThread(), main);
    EXPECT_TRUE(main->IsMainThread());
    EXPECT_FALSE(main->IsPoolThread());
    EXPECT_EQ(main->ThreadId(), std::this_thread::get_id());

    std::shared_ptr<TPCHostThread> first;
    std::shared_ptr<TPCHostThread> second;
    std::thread other([&] {
        first = CurrentHostThread();
        second = CurrentHostThread();
    });
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, main);
    EXPECT_FALSE(first->IsMainThread());
    // The adopted thread's host object reports it ended once the std::thread has been joined.
    EXPECT_TRUE(first->HasEnded());
    EXPECT_FALSE(main->HasEnded());
}

// Before the library has ever run its notifier thread it cannot count on waiting for a thread, so
// Stop abandons the thread: it returns at once, and the thread ends on its own without calling its
// guest again.
TEST(HostThreadWithoutLibraryTest, StopBeforeTheLibraryRanAbandonsTheThread) {
    // NotifierAlive is true once the library has run in this process, and the abandonment path
    // cannot then be reached.
    if (NotifierAlive()) {
        GTEST_SKIP() << "the library already ran in this process";
    }
    TRecordingGuest guest;
    auto host = TPCHostThread::StartPoolThread(guest, true);
    host->ReleaseLock();
    host->Stop();
    EXPECT_TRUE(host->TerminateRequested());
    EXPECT_TRUE(WaitUntil([&] { return (host->State() & TPCHostThread::Finished) != 0; }));
    // The abandoned thread never calls its guest, not even Prolog.
    EXPECT_EQ(guest.prologs, 0);
    EXPECT_EQ(guest.epilogs, 0);
    // The abandoned thread may still be leaving; it holds its own reference to the host thread.
    host.reset();
}

TEST(HostThreadListTest, ClearsEndedThreadsOnlyOnceItHoldsItsLimit) {
    struct Case {
        int Requested;
        int Limit;
    };
    // Requested limits below 1 give 1; others are kept.
    for (const Case& test : {Case{-1, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        EXPECT_EQ(THostThreadList(test.Requested).Limit(), test.Limit) << test.Requested;
    }

    THostThreadList list(3);
    TGate release;
    std::atomic<int> adopted{0};
    // This thread stays alive until release opens, so its adopted entry has not ended.
    std::thread staying([&] {
        list.Adopt(false);
        ++adopted;
        release.Pass();
    });
    for (int i = 0; i < 2; ++i) {
        // Two threads that are adopted and then end at once.
        std::thread([&] { list.Adopt(false); }).join();
    }
    ASSERT_TRUE(WaitUntil([&] { return adopted == 1; }));
    // Three adoptions fill the limit of 3; ended threads are kept until then.
    EXPECT_EQ(list.Count(), 3);

    // The fourth adoption finds the limit reached and first drops the two threads that have ended.
    std::thread([&] { list.Adopt(false); }).join();
    // The limit was reached, so the two ended entries are dropped before adding: 3 - 2 + 1 = 2.
    EXPECT_EQ(list.Count(), 2);
    release.Open();
    staying.join();
}

TEST_F(HostThreadTest, PendingCallHandlersAreRunOnceAndNeverOverwritten) {
    std::shared_ptr<TPCHostThread> host = CurrentHostThread();
    try {
        // With no handler set, running a pending call raises "Unexpected APC".
        host->RunPendingCall();
        FAIL() << "ran a handler that was never set";
    } catch (const EPCThread& error) {
        EXPECT_STREQ(error.what(), "Unexpected APC");
    }
    host->SetPendingCall(SignalHandler());
    // A second handler is refused while the first has not run.
    EXPECT_THROW(host->SetPendingCall(SignalHandler()), EPCThreadUnhandledAPC);
    // The handler's result is returned, false here, and the handler is cleared.
    EXPECT_FALSE(host->RunPendingCall());
    // After being run, the handler is gone, so a second run raises.
    EXPECT_THROW(host->RunPendingCall(), EPCThread);

    // Two signals queued before the thread handles the first: the second call fails inside the wait.
    std::string error;
    std::thread waiter([&] {
        std::shared_ptr<TPCHostThread> self = CurrentHostThread();
        for (int i = 0; i < 2; ++i) {
            // Both closures are queued before the wait; the first installs a handler and the
            // second finds it still unhandled.
            self->QueueCall([self] { self->SetPendingCall(SignalHandler()); });
        }
        try {
            AlertableWait(600'000);
        } catch (const EPCThreadUnhandledAPC& e) {
            error = e.what();
        }
    });
    waiter.join();
    EXPECT_EQ(error, "Previous APC not handled");
}

} // namespace
} // namespace vistrel
