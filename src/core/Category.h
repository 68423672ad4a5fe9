#pragma once

#include "core/ChannelList.h"

namespace vistrel {

// A group of channels by subject, in file order followed by later additions.
class TCategory : public TChannelList {
public:
    using TChannelList::TChannelList;
};

} // namespace vistrel
