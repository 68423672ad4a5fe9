#pragma once

#include <optional>
#include <string>

namespace vistrel::platform {

// The full path of the program the bare name names, searched in the folders of $PATH in order
// (only absolute ones, so the answer is always a full path). None when the name holds a '/' or no
// folder has an executable file of that name.
std::optional<std::string> FindProgramOnPath(const std::string& name);

// True when the path names an executable regular file.
bool IsExecutableFile(const std::string& path);

} // namespace vistrel::platform
