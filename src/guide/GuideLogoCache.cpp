#include "guide/GuideLogoCache.h"

#include "guide/GuideDatabase.h"
#include "guide/GuideReader.h"

#include <algorithm>

namespace vistrel {

TGuideLogoCache::TGuideLogoCache(TGuideReader& reader, size_t capacity)
    : reader_(reader), capacity_(std::max<size_t>(capacity, 1)) {}

const std::string& TGuideLogoCache::Logo(const std::optional<std::string>& tvgId, std::string_view name) {
    // A tvg-id cannot hold a line break, so the two parts never run into each other.
    std::string key = tvgId.value_or(std::string());
    key += '\n';
    key += name;
    if (const auto found = logos_.find(key); found != logos_.end()) {
        return found->second;
    }
    std::string logo;
    try {
        if (const auto channel = reader_.FindChannel(tvgId, name)) {
            logo = reader_.Logo(*channel);
        }
    } catch (const EGuideDatabase&) {
        // Not kept: asked again when the row is painted next, after an import may have repaired it.
        static const std::string kNone;
        return kNone;
    }
    if (logos_.size() >= capacity_) {
        // The painted channels change as a whole when the list scrolls; start afresh.
        logos_.clear();
    }
    return logos_.emplace(std::move(key), std::move(logo)).first->second;
}

void TGuideLogoCache::Clear() {
    logos_.clear();
}

} // namespace vistrel
