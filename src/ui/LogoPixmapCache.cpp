/*
 * A least-recently-used cache: uses_ holds entries most recent first, and byUrl_ maps each address
 * to its list node. Find moves a hit to the front. Insert replaces any old entry and evicts from
 * the back once the count exceeds the capacity.
 */
#include "ui/LogoPixmapCache.h"

namespace vistrel {

const QPixmap* TLogoPixmapCache::Find(const std::string& url) {
    auto found = byUrl_.find(url);
    if (found == byUrl_.end()) {
        return nullptr;
    }
    // splice relinks the node in place, so the iterators kept in byUrl_ stay valid.
    uses_.splice(uses_.begin(), uses_, found->second);
    return &found->second->second;
}

void TLogoPixmapCache::Insert(const std::string& url, QPixmap pixmap) {
    Remove(url);
    // A capacity of 0 stores nothing.
    if (capacity_ == 0) {
        return;
    }
    uses_.emplace_front(url, std::move(pixmap));
    byUrl_[url] = uses_.begin();
    while (byUrl_.size() > capacity_) {
        byUrl_.erase(uses_.back().first);
        uses_.pop_back();
    }
}

void TLogoPixmapCache::Remove(const std::string& url) {
    auto found = byUrl_.find(url);
    if (found != byUrl_.end()) {
        uses_.erase(found->second);
        byUrl_.erase(found);
    }
}

void TLogoPixmapCache::Clear() {
    byUrl_.clear();
    uses_.clear();
}

} // namespace vistrel
