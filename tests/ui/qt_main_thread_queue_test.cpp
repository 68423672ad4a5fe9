/*
 * Tests the Qt-backed main-thread queue. Calls posted from other threads must run on the main
 * thread, in each poster's order. A throwing call must reach the exception handler while the other
 * calls still run. ProcessEvents must report Timeout, Woken or Quit. A second fixture starts the
 * threads module on the queue, so threaded actions, alertable waits and result proxies are checked
 * against Qt's event loop. Each test has a recording exception handler, and TearDown drops posted
 * events so none reach the next test.
 */
#include "threads/ApplicationException.h"
#include "threads/Exception.h"
#include "threads/PCHostThread.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/PCThreads.h"
#include "threads/PCTimer.h"
#include "threads/ThreadsModule.h"
#include "ui/QtMainThreadQueue.h"
#include "support/RecordingExceptionHandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Upper limit on every wait in these tests: a wait past it counts as a failure, and InMainLoop's
// guard fires after it.
constexpr auto kBound = 20s;

class QtMainThreadQueueTest : public testing::Test {
protected:
    void TearDown() override {
        // Nothing of one test may reach the next.
        QCoreApplication::removePostedEvents(nullptr);
    }

    // Pumps the queue in 5 ms slices until Condition holds, and gives false once kBound has
    // passed, so a lost call fails the test instead of hanging it.
    bool RunUntil(const std::function<bool()>& Condition) {
        const auto deadline = Clock::now() + kBound;
        while (!Condition()) {
            if (Clock::now() > deadline) {
                return false;
            }
            queue.ProcessEvents(5);
        }
        return true;
    }

    std::vector<std::string> Shown() { return errors_.Shown(); }

    TQtMainThreadQueue queue;

private:
    test::RecordingExceptionHandler errors_;
};

TEST_F(QtMainThreadQueueTest, CallsFromOtherThreadsRunOnTheMainThreadInOrder) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;
    bool allOnMain = true;
    // HandledCount is cumulative and the queue may already have handled events, so the test
    // compares the difference from this starting value.
    const std::uint64_t before = queue.HandledCount();
    std::vector<std::thread> posters;
    for (int p = 0; p < 3; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < 200; ++i) {
                if (p == 1 && i == 100) {
                    // One extra call that throws, posted by poster 1 halfway through. It counts
                    // toward HandledCount (3 × 200 + 1 = 601), and its message must be recorded
                    // exactly once.
                    queue.Post([] { throw Exception("Call failed"); });
                }
                queue.Post([&, p, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    ran.emplace_back(p, i);
                });
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    ASSERT_TRUE(RunUntil([&] { return ran.size() == 600; }));
    EXPECT_TRUE(allOnMain);
    // Order is checked per poster only: calls from different threads may interleave, but each
    // poster's i must come out as 0, 1, 2, … in turn. For example, (0,0),(1,0),(0,1) passes.
    int next[3] = {0, 0, 0};
    for (const auto& [p, i] : ran) {
        ASSERT_EQ(i, next[p]++);
    }
    EXPECT_EQ(queue.HandledCount() - before, 601u);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Call failed"});
}

TEST_F(QtMainThreadQueueTest, AWaitEndsWhenItsTimeIsUpOrWhenWoken) {
    // A fresh application may still have events of its own to handle first.
    bool timedOut = false;
    // Leftover events of a fresh application can make ProcessEvents return before its 60 ms are
    // up, so it is retried up to 100 times, and only a Timeout result is timed.
    for (int attempt = 0; attempt < 100 && !timedOut; ++attempt) {
        const auto start = Clock::now();
        timedOut = queue.ProcessEvents(60) == TMainThreadEvents::Timeout;
        if (timedOut) {
            EXPECT_GE(Clock::now() - start, 60ms);
        }
    }
    EXPECT_TRUE(timedOut);

    // The waker may call Wake before or after ProcessEvents starts waiting, and the test expects
    // Woken either way, so a wake that comes first must not be lost.
    std::thread waker([&] {
        std::this_thread::yield();
        queue.Wake();
    });
    const auto woken = Clock::now();
    // The 600'000 ms timeout is far beyond kBound, so a return within kBound shows that the wake,
    // not the timeout, ended the wait.
    EXPECT_EQ(queue.ProcessEvents(600'000), TMainThreadEvents::Woken);
    EXPECT_LT(Clock::now() - woken, kBound);
    waker.join();
}

// Runs Body inside the program's main loop and returns the loop's exit code; a guard ends a loop
// that nothing else ends with 7.
int InMainLoop(const std::function<void()>& Body) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(std::chrono::duration_cast<std::chrono::milliseconds>(kBound).count());
    // Body runs from a zero-delay timer, so it executes inside exec() once the loop is running.
    QTimer::singleShot(0, Body);
    return QCoreApplication::exec();
}

TEST_F(QtMainThreadQueueTest, AQuitRequestEndsTheWaitAndStillEndsTheMainLoop) {
    std::optional<TMainThreadEvents> events;
    const int exitCode = InMainLoop([&] {
        // The Quit event is posted before the wait, and ProcessEvents must see it and report Quit.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        events = queue.ProcessEvents(600'000);
    });
    EXPECT_EQ(events, TMainThreadEvents::Quit);
    // The request was posted again: the main loop ended on it, not by the guard.
    EXPECT_EQ(exitCode, 0);
}

class QtLibraryTest : public QtMainThreadQueueTest {
protected:
    void SetUp() override {
        QtMainThreadQueueTest::SetUp();
        // Binds the library's threads to this fixture's queue. TearDown stops the module before
        // the base clears posted events, the reverse of this order.
        StartThreadsModule(queue);
    }
    void TearDown() override {
        StopThreadsModule();
        QtMainThreadQueueTest::TearDown();
    }
};

TEST_F(QtLibraryTest, ACompletionArrivesThroughQtsEventLoop) {
    TPCThreadedAction action;
    // The worker reports true as its result. The after-execute handler must receive it on the
    // thread running RunUntil, which is the main thread, by way of the queue.
    action.SetOnExecute([](TPCObject*, const std::shared_ptr<IPCParams>&) { SetResultParams({true}); });
    bool result = false;
    std::thread::id completionThread;
    action.SetOnAfterExecute([&](TPCObject*, const std::shared_ptr<IPCNotifyParams>& Params) {
        completionThread = std::this_thread::get_id();
        result = Params->Param(0).AsBoolean();
    });
    ASSERT_NE(action.Execute(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return result; }));
    EXPECT_EQ(completionThread, std::this_thread::get_id());
}

TEST_F(QtLibraryTest, AlertableWaitOnTheMainThreadKeepsQtEventsFlowing) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Measured like the wait itself, in the library's whole milliseconds.
    const std::int64_t start = LibraryTimer().Elapsed();
    AlertableWait(150);
    EXPECT_GE(LibraryTimer().Elapsed() - start, 150);
    // A 10 ms timer over a 150 ms wait must tick at least twice, which shows Qt timers fire during
    // AlertableWait and not only after it.
    EXPECT_GE(ticks, 2);
}

TEST_F(QtLibraryTest, ASignalFromAPoolThreadEndsTheMainThreadsWait) {
    auto result = std::make_shared<TPCResultProxy>();
    std::shared_ptr<TPCHostThread> main = CurrentHostThread();
    std::thread signaller([&] {
        // Spins until the proxy has a waiter, so Signal arrives while the main thread is inside
        // WaitFor. The signal is addressed to the main host thread captured before this thread
        // started.
        while (result->Waiters() == 0) {
            std::this_thread::yield();
        }
        result->Signal(main);
    });
    const auto start = Clock::now();
    // Returning well within kBound, against a 600'000 ms timeout, shows the signal ended the wait.
    result->WaitFor(600'000);
    EXPECT_LT(Clock::now() - start, kBound);
    signaller.join();
    EXPECT_TRUE(result->Done());
}

TEST_F(QtLibraryTest, AQuitRequestDuringAlertableWaitRaisesAndStaysPosted) {
    std::string error;
    const int exitCode = InMainLoop([&] {
        // quit() fires 20 ms into the wait. AlertableWait must throw EPCApplicationTerminated, and
        // an exit code of 0 rather than the guard's 7 shows the quit request still ended exec()
        // after Body returned.
        QTimer::singleShot(20, [] { QCoreApplication::quit(); });
        try {
            AlertableWait(600'000);
        } catch (const EPCApplicationTerminated& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "Application Terminated");
    EXPECT_EQ(exitCode, 0);
}

} // namespace
} // namespace vistrel
