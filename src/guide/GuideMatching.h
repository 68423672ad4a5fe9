#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// The form of a channel name that guide names are matched by: case-folded, with every space and
// punctuation mark removed ("BBC One HD" and "bbc-one hd" alike). Symbols such as "+" stay, so
// "Canal+" and "Canal" differ.
std::string GuideMatchKey(std::string_view name);

} // namespace vistrel
