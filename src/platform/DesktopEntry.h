#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vistrel::platform {

// Splits an Exec value (already unescaped as a string) into the program and its arguments by the
// desktop entry quoting rules. Field codes stay as they are except the deprecated ones (%d %D %n
// %N %v %m), which are dropped. None for an unterminated quote or an empty line.
std::optional<std::vector<std::string>> SplitExecLine(const std::string& exec);

} // namespace vistrel::platform
