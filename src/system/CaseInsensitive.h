#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// Text comparison without regard to letter case as file paths are compared: UTF-8 characters are
// folded one by one (simple Unicode case folding); bytes that are not valid UTF-8 match only
// themselves.

// The length in bytes of the start of text that equals prefix; none when text does not start
// with it.
std::optional<std::size_t> MatchPrefixIgnoringCase(std::string_view text, std::string_view prefix);

// A key under which texts that differ only in letter case are equal.
std::string FoldCaseKey(std::string_view text);

} // namespace vistrel
