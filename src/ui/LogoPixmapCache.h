#pragma once

#include <QPixmap>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace vistrel {

// The decoded logos held for painting, by address; beyond the capacity the one painted longest ago
// goes, so memory stays bounded whatever the length of the lists. Main thread only.
class TLogoPixmapCache {
public:
    static constexpr std::size_t kDefaultCapacity = 2000;

    explicit TLogoPixmapCache(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // The pixmap of the address, now the most recently used; null when not held.
    const QPixmap* Find(const std::string& url);
    void Insert(const std::string& url, QPixmap pixmap);
    void Remove(const std::string& url);
    void Clear();
    std::size_t Count() const { return byUrl_.size(); }

private:
    using TUse = std::list<std::pair<std::string, QPixmap>>;

    std::size_t capacity_;
    // Most recently used first.
    TUse uses_;
    std::unordered_map<std::string, TUse::iterator> byUrl_;
};

} // namespace vistrel
