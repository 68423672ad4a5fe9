#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace vistrel {

class TPCHostThread;

// The adopted threads. It never refuses a thread; once it holds its limit of entries, each adoption
// first removes the entries of threads that have ended.
class THostThreadList {
public:
    // Limit: the given value when it is 2 or more, else 1.
    explicit THostThreadList(int limit);
    ~THostThreadList();
    THostThreadList(const THostThreadList&) = delete;
    THostThreadList& operator=(const THostThreadList&) = delete;

    // Adopts the calling thread, which must not have a host thread yet.
    std::shared_ptr<TPCHostThread> Adopt(bool isMainThread);
    int Count() const;
    int Limit() const { return limit_; }

private:
    const int limit_;
    std::vector<std::shared_ptr<TPCHostThread>> threads_;
    mutable std::mutex mutex_;
};

} // namespace vistrel
