#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// Puts the values in place of the "%s" placeholders of format, in order. Only format is scanned,
// so a per-cent sign or "%s" inside a value stays as it is; placeholders without a value stay too.
std::string FillPlaceholders(std::string_view format, const std::vector<std::string_view>& values);

} // namespace vistrel
