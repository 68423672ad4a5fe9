#pragma once

#include <string>
#include <vector>

namespace vistrel::platform {

// Starts the program at the full path with exactly the given arguments, without a shell, in a new
// session that this process does not wait for. Returns true when the program was started, false
// when it could not be run (missing, not executable, no process left).
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);

} // namespace vistrel::platform
