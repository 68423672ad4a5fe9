#include "platform/RuntimeFolder.h"

#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::platform {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that another user could enter or had put in place would let them see or take over the
// program's socket.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

} // namespace

std::string UserRuntimeFolder() {
    std::string folder = GetEnvironment("XDG_RUNTIME_DIR");
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (!folder.empty() && IsFolder(folder)) {
        return folder;
    }
    folder = "/tmp/vistrel-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::string();
}

} // namespace vistrel::platform
