#pragma once

#include "threads/IMainThreadQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vistrel {

// A small main loop without a user interface, for tests and tools: posted calls run on the thread
// that calls ProcessEvents, Run or RunUntil. An error escaping a call goes to the application's
// exception handler.
class TMainThreadLoop : public IMainThreadQueue {
public:
    void Post(std::function<void()> call) override;
    TMainThreadEvents ProcessEvents(std::int64_t milliseconds) override;
    void Wake() override;
    std::uint64_t HandledCount() const override { return handled_; }

    // Like the user interface's quit request: once every posted call has run, waits report Quit
    // until Run takes the request.
    void PostQuit(int exitCode);
    // Handles events until a quit request; returns its exit code.
    int Run();
    // Handles events until Condition holds (true) or Timeout has passed (false).
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    int PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> calls_;
    bool woken_ = false;
    bool quitPosted_ = false;
    int exitCode_ = 0;
    std::atomic<std::uint64_t> handled_{0};
};

} // namespace vistrel
