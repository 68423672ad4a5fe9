#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// "name (count)": the group captions of the channel bar.
std::string GroupCaption(std::string_view name, int count);

// Doubles every '&' so the bar shows it instead of taking it as an accelerator mark.
std::string DoubleAmpersands(std::string_view text);

// The text without leading and trailing blanks and control characters.
std::string TrimBlanksAndControls(std::string_view text);

} // namespace vistrel
