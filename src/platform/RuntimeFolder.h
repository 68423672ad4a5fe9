#pragma once

#include <string>

namespace vistrel::platform {

// The user's folder for sockets and locks, without a trailing '/': $XDG_RUNTIME_DIR, else a folder
// of the user's own in /tmp that only the user can enter. Empty when neither can be used safely
// (the fallback exists but belongs to someone else, or is not a plain folder).
std::string UserRuntimeFolder();

} // namespace vistrel::platform
