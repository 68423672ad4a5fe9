#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vistrel::test {

// Waits, without handling any event loop, until the condition holds; false when the bound passed
// first. Tests wait for what they expect with this instead of sleeping a fixed time. (Qt tests that
// need their events handled meanwhile use QTest::qWaitFor.)
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                      std::chrono::milliseconds poll = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace vistrel::test
