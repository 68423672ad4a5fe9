#pragma once

#include <string>

namespace vistrel::platform {

// The folder of the running program file, ending with '/'. The directory files, catalogues and
// skin lie there.
std::string ProgramFolder();

// Full path of the running program file.
std::string ProgramFile();

// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share), without a trailing
// '/'; empty when neither can be found.
std::string ApplicationDataFolder();

// Creates every missing folder along the path, outermost first. Returns false when the last one
// does not exist afterwards.
bool CreateFolders(const std::string& path);

// The value of an environment variable; empty when it is unset.
std::string GetEnvironment(const std::string& name);

} // namespace vistrel::platform
