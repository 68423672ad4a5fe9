/*
 * Locates the program's own file and folder through /proc/self/exe and reads environment
 * variables. It derives the XDG data folder from XDG_DATA_HOME or the home folder, and creates
 * folder trees. An empty string stands for a result that could not be found.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace vistrel::platform {

std::string ProgramFile() {
    std::error_code error;
    // The error_code overload does not throw; without /proc an empty path is returned.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ProgramFolder() {
    std::string file = ProgramFile();
    if (file.empty()) {
        // The "./" fallback keeps the trailing slash, so callers can append a file name either
        // way.
        return "./";
    }
    std::string folder = std::filesystem::path(file).parent_path().string();
    // "/usr/bin/app" gives "/usr/bin/"; "/app" has the parent "/", which already ends in a slash.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string GetEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

namespace {
std::string HomeFolder() {
    // HOME takes precedence over the password database entry.
    std::string home = GetEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}
} // namespace

std::string ApplicationDataFolder() {
    std::string folder = GetEnvironment("XDG_DATA_HOME");
    // The XDG rules ignore a relative path here.
    if (folder.empty() || folder.front() != '/') {
        std::string home = HomeFolder();
        folder = home.empty() ? std::string() : home + "/.local/share";
    }
    // "/data//" becomes "/data"; the size check keeps a lone "/". With no home, the result stays
    // empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool CreateFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Success is judged by whether a folder exists afterwards, so an existing folder counts and a
    // file at the path fails.
    return std::filesystem::is_directory(path, error);
}

} // namespace vistrel::platform
