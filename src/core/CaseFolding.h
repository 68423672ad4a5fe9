#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Unicode full case folding of UTF-8 text: two texts that are equal without regard to letter case
// fold to the same bytes ("Straße" and "STRASSE" alike).
std::string FoldCase(std::string_view text);

} // namespace vistrel
