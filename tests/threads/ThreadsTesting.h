#pragma once

#include "threads/ApplicationException.h"
#include "threads/MainThreadLoop.h"
#include "threads/PCThreads.h"
#include "threads/ThreadsModule.h"
#include "support/WaitUntil.h"
#include "support/RecordingExceptionHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test {

// Generous, for a loaded two-core machine and sanitizer builds; tests wait for conditions, not time.
inline constexpr std::chrono::seconds kWaitBound{20};

// Runs the test on a started library whose main thread is the test's thread, with a small main
// loop; the application's exception handler records what it would show.
class ThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        StartThreadsModule(loop);
    }

    void TearDown() override {
        StopThreadsModule();
    }

    // Handles main-thread events until Condition holds; false when the bound passed first.
    bool RunUntil(const std::function<bool()>& Condition) { return loop.RunUntil(Condition, kWaitBound); }

    std::vector<std::string> Shown() { return errors_.Shown(); }
    void ClearShown() { errors_.Clear(); }
    bool ShownOnMainThread() { return errors_.AllOnMainThread(); }

    TMainThreadLoop loop;

private:
    RecordingExceptionHandler errors_;
};

// A gate that work waits at without any alertable point, until the test opens it.
class TGate {
public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    void Pass() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The threads tests wait for their conditions with the same bound.
inline bool WaitUntil(const std::function<bool()>& condition) {
    return WaitUntil(condition, kWaitBound);
}

} // namespace vistrel::test
