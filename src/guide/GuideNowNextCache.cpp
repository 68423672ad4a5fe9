#include "guide/GuideNowNextCache.h"

#include "guide/GuideReader.h"

#include <algorithm>

namespace vistrel {

TGuideNowNextCache::TGuideNowNextCache(TGuideReader& reader, size_t capacity)
    : reader_(reader), capacity_(std::max<size_t>(capacity, 1)) {}

TGuideNowNext TGuideNowNextCache::NowNext(TGuideChannelId channel, std::int64_t time) {
    auto found = entries_.find(channel);
    if (found != entries_.end() && time >= found->second.ValidFrom && time < found->second.ValidUntil) {
        return found->second.Value;
    }
    if (found == entries_.end() && entries_.size() >= capacity_) {
        // The visible channels change as a whole when the list scrolls; start afresh.
        entries_.clear();
    }
    TEntry& entry = entries_[channel];
    entry = TEntry{};
    entry.ValidFrom = time;
    try {
        entry.Value = reader_.NowNext(channel, time);
    } catch (const EGuideDatabase&) {
        // Asked again next time, when an import may have repaired the file.
        entry.ValidUntil = time;
        entry.Value = {};
        return entry.Value;
    }
    if (entry.Value.Now && entry.Value.Now->Stop != 0) {
        entry.ValidUntil = entry.Value.Now->Stop;
    }
    if (entry.Value.Next) {
        entry.ValidUntil = std::min(entry.ValidUntil, entry.Value.Next->Start);
    }
    return entry.Value;
}

void TGuideNowNextCache::Clear() {
    entries_.clear();
}

} // namespace vistrel
