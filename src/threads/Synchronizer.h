#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace vistrel {

class IMainThreadQueue;

// Lets code on a pool thread have a method called on the main thread, and by default wait until the
// call has been made. Calls run on the main thread one at a time, in the order it receives them.
class TSynchronizer {
public:
    // MainThread: the thread whose queue Queue is.
    explicit TSynchronizer(IMainThreadQueue& queue, std::thread::id mainThread = std::this_thread::get_id());
    // Calls still on their way are dropped. No call may be waiting.
    ~TSynchronizer();
    TSynchronizer(const TSynchronizer&) = delete;
    TSynchronizer& operator=(const TSynchronizer&) = delete;

    // On the main thread Method is called at once. Elsewhere it is posted to the main thread; with
    // Wait the caller waits until it has run. The caller stops waiting without the call when the
    // main thread is found hung (it has handled nothing of its queue for the hang threshold); a
    // caller whose pool thread is being stopped stops waiting too, with EPCThreadTerminated. A
    // call given up is never made later. An error raised by Method goes to the application's
    // exception handler on the main thread; the caller learns nothing of it.
    void Synchronize(bool wait, std::function<void()> method);

    // 5 seconds unless changed.
    void SetHangThreshold(std::chrono::milliseconds threshold);

private:
    struct TCall;

    void WaitForCall(const std::shared_ptr<TCall>& call);

    IMainThreadQueue& queue_;
    const std::thread::id mainThread_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<std::int64_t> hangThreshold_{5000};
    // The main thread's handled count when it was last found hung; while it stands there, waiting
    // calls are not even posted.
    std::atomic<std::uint64_t> hungAt_{UINT64_MAX};
};

// The program's synchronizer, created on first use for the library's main-thread queue; raises
// EPCThread when neither it nor the library was started.
TSynchronizer& Synchronizer();
// Creates the program's synchronizer on the main thread, for Queue.
void StartSynchronizer(IMainThreadQueue& queue);
void StopSynchronizer();

} // namespace vistrel
