#pragma once

#include <cstdint>
#include <functional>

namespace vistrel {

// What a wait for events on the main thread ended with.
enum class TMainThreadEvents {
    Timeout, // nothing arrived in time
    Handled, // posted calls or user-interface events were handled
    Woken,   // Wake was called
    Quit,    // a quit request was taken; it stays posted for the main loop
};

// The main thread's event queue: calls posted from any thread run on the main thread in posting
// order. The Qt program posts to its event loop; tests use TMainThreadLoop.
class IMainThreadQueue {
public:
    virtual ~IMainThreadQueue() = default;

    // Any thread.
    virtual void Post(std::function<void()> call) = 0;
    // Main thread: waits at most Milliseconds for events and handles all that are there.
    virtual TMainThreadEvents ProcessEvents(std::int64_t milliseconds) = 0;
    // Any thread: ends a ProcessEvents wait at once.
    virtual void Wake() = 0;
    // Any thread: how many posted calls the main thread has taken so far. It stands still while
    // calls are waiting only when the main thread is hung.
    virtual std::uint64_t HandledCount() const = 0;
};

} // namespace vistrel
