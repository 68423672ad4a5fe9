/*
 * Implements the main-thread queue with a mutex-guarded deque of calls and one condition variable
 * that Post, Wake and PostQuit notify. ProcessEvents waits for any of the three, then drains the
 * deque, running each call with the lock released. Run and RunUntil are loops over ProcessEvents.
 * A quit request stays set until Run clears it, so every ProcessEvents meanwhile reports Quit.
 */
#include "threads/MainThreadLoop.h"

#include "threads/ApplicationException.h"

#include <algorithm>
#include <utility>

namespace vistrel {

void TMainThreadLoop::Post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    changed_.notify_all();
}

void TMainThreadLoop::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void TMainThreadLoop::PostQuit(int exitCode) {
    {
        std::lock_guard lock(mutex_);
        quitPosted_ = true;
        exitCode_ = exitCode;
    }
    changed_.notify_all();
}

int TMainThreadLoop::PendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(calls_.size());
}

TMainThreadEvents TMainThreadLoop::ProcessEvents(std::int64_t milliseconds) {
    std::unique_lock lock(mutex_);
    // A negative wait is clamped to 0, which makes the call a poll. The predicate also absorbs
    // spurious wakeups.
    changed_.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(milliseconds, 0)),
                      [&] { return !calls_.empty() || woken_ || quitPosted_; });
    // The wake flag is consumed here, so several Wake calls before one wait end only that wait.
    const bool woken = std::exchange(woken_, false);
    bool handled = false;
    while (!calls_.empty()) {
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        ++handled_;
        handled = true;
        // The lock is released while the call runs, so the call can Post again. Calls it posts
        // join this same drain.
        lock.unlock();
        try {
            call();
        } catch (...) {
            // An error from one call does not stop the drain; the remaining calls still run.
            HandleApplicationException(std::current_exception());
        }
        lock.lock();
    }
    // Quit outranks Handled, so calls drained in this pass are not reported separately.
    if (quitPosted_) {
        return TMainThreadEvents::Quit;
    }
    if (handled) {
        return TMainThreadEvents::Handled;
    }
    return woken ? TMainThreadEvents::Woken : TMainThreadEvents::Timeout;
}

int TMainThreadLoop::Run() {
    while (ProcessEvents(60'000) != TMainThreadEvents::Quit) {
    }
    std::lock_guard lock(mutex_);
    // Clearing the request lets Run be called again later. The exit code stays as set.
    quitPosted_ = false;
    return exitCode_;
}

bool TMainThreadLoop::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return false;
        }
        // Short slices, so a condition changed by another thread without a posted call is seen
        // soon too.
        const auto slice = std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(5));
        // Example: with 3.4 ms left the slice is 3 ms. With 0.6 ms left the cast gives 0 and the
        // max raises it to 1 ms.
        ProcessEvents(
            std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()));
    }
    return true;
}

} // namespace vistrel
