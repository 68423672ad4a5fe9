/*
 * Keeps the host-thread objects of adopted threads in a mutex-guarded vector. The limit only
 * decides when entries of ended threads are pruned, never whether a thread is adopted.
 */
#include "threads/HostThreadList.h"

#include "threads/PCHostThread.h"

#include <algorithm>

namespace vistrel {

THostThreadList::THostThreadList(int limit) : limit_(limit >= 2 ? limit : 1) {}

THostThreadList::~THostThreadList() = default;

std::shared_ptr<TPCHostThread> THostThreadList::Adopt(bool isMainThread) {
    std::lock_guard lock(mutex_);
    // Pruning runs only once the list is at its limit, so Count includes ended threads until then.
    // When none have ended, the push still happens and the list grows past the limit.
    if (static_cast<int>(threads_.size()) >= limit_) {
        std::erase_if(threads_, [](const std::shared_ptr<TPCHostThread>& host) { return host->HasEnded(); });
    }
    threads_.push_back(TPCHostThread::AdoptCurrentThread(isMainThread));
    return threads_.back();
}

int THostThreadList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

} // namespace vistrel
