#pragma once

#include "platform/Exception.h"
#include "presenters/ReferencePresenter.h"
#include "threads/PCText.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel::test {

struct SentMessage {
    std::string From, To, Subject, Body;
};

// Stands in for the e-mail service: records each message on the pool thread; can hold a send until
// the test lets it go, and can fail it.
class FakeSender {
public:
    TReferencePresenter::TSender Sender() {
        return [this](const std::u16string& from, const std::u16string& to, const std::u16string& subject,
                      const std::u16string& body) {
            std::unique_lock lock(mutex_);
            sent_.push_back(
                {Utf8FromWide(from), Utf8FromWide(to), Utf8FromWide(subject), Utf8FromWide(body)});
            changed_.notify_all();
            changed_.wait(lock, [&] { return !held_; });
            if (!failure_.empty()) {
                throw Exception(failure_);
            }
        };
    }

    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    void Fail(const std::string& message) {
        std::lock_guard lock(mutex_);
        failure_ = message;
    }
    // Waits until count sends have begun; false when the bound passed first.
    bool WaitForSends(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return sent_.size() >= count; });
    }
    std::vector<SentMessage> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SentMessage> sent_;
    bool held_ = false;
    std::string failure_;
};

} // namespace vistrel::test
