#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vistrel {

// A programme as the guide's windows show it; times in seconds since 1970 UTC, Stop 0 when unknown.
struct TGuideProgramme {
    std::int64_t Start = 0;
    std::int64_t Stop = 0;
    std::string Title;
    std::string SubTitle;
    std::string Description;

    bool operator==(const TGuideProgramme&) const = default;
};

struct TGuideNowNext {
    std::optional<TGuideProgramme> Now;
    std::optional<TGuideProgramme> Next;
};

// One imported guide as the TV Guides list shows it.
struct TGuideInfo {
    std::string Source;
    std::int64_t LastUpdate = 0;
    std::int64_t ChannelCount = 0;
    bool Incomplete = false;
};

// A channel of the guide database; valid until the next import of its guide.
using TGuideChannelId = std::int64_t;

} // namespace vistrel
