/*
 * Resolves a bare program name against $PATH. FindProgramOnPath splits the variable on colons and
 * joins each absolute folder with the name. It returns the first candidate that IsExecutableFile
 * accepts.
 */
#include "platform/PathSearch.h"

#include "platform/Folders.h"

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::platform {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindProgramOnPath(const std::string& name) {
    // A name with a slash is not searched for, and an empty one would name only the folder.
    if (name.empty() || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    std::string path = GetEnvironment("PATH");
    if (path.empty()) {
        // Used when PATH is unset or empty.
        path = "/usr/local/bin:/usr/bin:/bin";
    }
    std::string_view rest = path;
    while (true) {
        std::size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        // An empty or relative entry would make the answer depend on the current folder.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            // For example, "/usr/bin" gains a slash and "/usr/bin/" keeps its own; both give
            // "/usr/bin/name".
            if (candidate.back() != '/') {
                candidate += '/';
            }
            candidate += name;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        // The last entry has no colon after it, and "a::b" yields an empty middle entry, which is
        // skipped above.
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(colon + 1);
    }
}

} // namespace vistrel::platform
