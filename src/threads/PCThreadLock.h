#pragma once

#include <mutex>

namespace vistrel {

// The recursive lock of a host thread: the thread that hands work over holds it from TryAcquire until
// the hand-over is complete, and the pool thread holds it whenever it is not idle.
class TPCThreadLock {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace vistrel
