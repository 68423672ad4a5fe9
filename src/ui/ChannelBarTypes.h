#pragma once

#include "core/Channel.h"

#include <QtGlobal>

#include <memory>
#include <string_view>
#include <vector>

namespace vistrel {

// A group of the channel bar as handed out when it was added. It stays valid until the group is
// removed; a stale handle is refused by every operation of the bar, never used.
struct TChannelBarGroup {
    int position = -1;
    quint64 serial = 0;

    bool IsNull() const { return serial == 0; }
    friend bool operator==(const TChannelBarGroup&, const TChannelBarGroup&) = default;
};

// Channels shown as the entries of one group, shared with whoever found them instead of copied.
using TChannelBarList = std::shared_ptr<const std::vector<TChannel*>>;
// An entry's caption made from its channel (UTF-8), asked for only when the entry is shown.
using TChannelBarCaption = std::string_view (*)(const TChannel& channel);

// What lies under a point of the bar: nothing, a group's header (entry -1) or one of its entries.
struct TChannelBarHit {
    TChannelBarGroup group;
    int entry = -1;
    TChannel* channel = nullptr;

    bool IsEntry() const { return !group.IsNull() && entry >= 0; }
    bool IsGroupHeader() const { return !group.IsNull() && entry < 0; }
};

} // namespace vistrel
