#pragma once

#include "threads/ApplicationException.h"
#include "threads/MainThreadLoop.h"
#include "threads/PCThreads.h"
#include "threads/ThreadsModule.h"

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
inline constexpr std::chrono::seconds WaitBound{20};

// Runs the test on a started library whose main thread is the test's thread, with a small main
// loop; the application's exception handler records what it would show.
class ThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        previousHandler_ = SetApplicationExceptionHandler([this](const std::exception& error) {
            std::lock_guard lock(shownMutex_);
            shown_.push_back(error.what());
            shownOnMainThread_ = shownOnMainThread_ && std::this_thread::get_id() == mainThread_;
        });
        StartThreadsModule(loop);
    }

    void TearDown() override {
        StopThreadsModule();
        SetApplicationExceptionHandler(previousHandler_);
    }

    // Handles main-thread events until Condition holds; false when the bound passed first.
    bool RunUntil(const std::function<bool()>& Condition) { return loop.RunUntil(Condition, WaitBound); }

    std::vector<std::string> Shown() {
        std::lock_guard lock(shownMutex_);
        return shown_;
    }

    void ClearShown() {
        std::lock_guard lock(shownMutex_);
        shown_.clear();
    }

    bool ShownOnMainThread() {
        std::lock_guard lock(shownMutex_);
        return shownOnMainThread_;
    }

    TMainThreadLoop loop;

private:
    TApplicationExceptionHandler previousHandler_;
    std::mutex shownMutex_;
    std::vector<std::string> shown_;
    bool shownOnMainThread_ = true;
    std::thread::id mainThread_ = std::this_thread::get_id();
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

// Waits, off the main loop, until Condition holds; false when the bound passed first.
inline bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Bound = WaitBound) {
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vistrel::test
