#include "threads/HostThreadList.h"

#include "threads/PCHostThread.h"

#include <algorithm>

namespace vistrel {

THostThreadList::THostThreadList(int Limit) : limit_(Limit >= 2 ? Limit : 1) {}

THostThreadList::~THostThreadList() = default;

std::shared_ptr<TPCHostThread> THostThreadList::Adopt(bool IsMainThread) {
    std::lock_guard lock(mutex_);
    if (static_cast<int>(threads_.size()) >= limit_) {
        std::erase_if(threads_, [](const std::shared_ptr<TPCHostThread>& host) { return host->HasEnded(); });
    }
    threads_.push_back(TPCHostThread::AdoptCurrentThread(IsMainThread));
    return threads_.back();
}

int THostThreadList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

} // namespace vistrel
