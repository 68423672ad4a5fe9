#pragma once

#include <string>

namespace vistrel {

struct TChannelMark;

// What the channel bar tells about a channel that did not play: the reason and, on a line of its
// own, when it was tried, in local time. In the current interface language.
std::string ChannelMarkText(const TChannelMark& mark);

} // namespace vistrel
