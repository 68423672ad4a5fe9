#pragma once

#include <string>

namespace vistrel {

// A file's bytes, read whole into room made for its size at once; throws std::system_error with
// the system's reason when it cannot be opened or read.
std::string ReadWholeFileOrThrow(const std::string& path);

} // namespace vistrel
