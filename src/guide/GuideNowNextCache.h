#pragma once

#include "guide/GuideTypes.h"

#include <cstdint>
#include <limits>
#include <unordered_map>

namespace vistrel {

class TGuideReader;

// Now and next of the channels the window shows, kept until the time passes the end of the
// programme now on or the start of the next one. Belongs to the main thread.
class TGuideNowNextCache {
public:
    explicit TGuideNowNextCache(TGuideReader& reader, size_t capacity = 256);

    // Answers from memory when the time lies where the last answer for the channel still holds.
    // A database that cannot be read answers nothing: the guide is a help, never an error.
    TGuideNowNext NowNext(TGuideChannelId channel, std::int64_t time);
    // After an import or a removal, every answer is asked anew.
    void Clear();

private:
    struct TEntry {
        std::int64_t ValidFrom = 0;
        std::int64_t ValidUntil = std::numeric_limits<std::int64_t>::max();
        TGuideNowNext Value;
    };

    TGuideReader& reader_;
    size_t capacity_;
    std::unordered_map<TGuideChannelId, TEntry> entries_;
};

} // namespace vistrel
