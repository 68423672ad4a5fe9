#pragma once

#include <string>
#include <system_error>

namespace vistrel::platform {

// Starts the program file without arguments as a process of its own session that is not this
// process's child, so it outlives this process and is never left as a zombie. Returns the system's
// error when the program could not be started (including a failed exec).
std::error_code StartDetachedProgram(const std::string& path);

} // namespace vistrel::platform
