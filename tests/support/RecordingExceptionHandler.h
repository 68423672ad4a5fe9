#pragma once

#include "threads/ApplicationException.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test {

// For as long as it lives, the application's exception handler records the messages it would show
// instead of showing them, and whether each came on the thread that made the recorder (the test's
// main thread). The handler in place before is put back at the end.
class RecordingExceptionHandler {
public:
    RecordingExceptionHandler()
        : previous_(SetApplicationExceptionHandler([this](const std::exception& error) {
              std::lock_guard lock(mutex_);
              shown_.push_back(error.what());
              allOnMainThread_ = allOnMainThread_ && std::this_thread::get_id() == mainThread_;
          })) {}
    ~RecordingExceptionHandler() { SetApplicationExceptionHandler(previous_); }
    RecordingExceptionHandler(const RecordingExceptionHandler&) = delete;
    RecordingExceptionHandler& operator=(const RecordingExceptionHandler&) = delete;

    std::vector<std::string> Shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        shown_.clear();
    }
    bool AllOnMainThread() const {
        std::lock_guard lock(mutex_);
        return allOnMainThread_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
    bool allOnMainThread_ = true;
    const std::thread::id mainThread_ = std::this_thread::get_id();
    TApplicationExceptionHandler previous_;
};

} // namespace vistrel::test
