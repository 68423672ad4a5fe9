#pragma once

#include <QString>
#include <cstdint>

namespace vistrel {

// One audio track of the stream that plays, as the player lists it for the user's choice.
struct TAudioTrack {
    std::int64_t id = 0;
    QString title;
    QString language;
    bool selected = false;

    bool operator==(const TAudioTrack&) const = default;
};

} // namespace vistrel
