#include "platform/SpecialFolders.h"

#include "platform/Folders.h"

#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace vistrel::platform {

namespace {

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string HomeFolder() {
    std::string home = GetEnvironment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
        }
    }
    return WithoutTrailingSlashes(home);
}

// An XDG base directory: the variable when it holds an absolute path (the XDG rules ignore a
// relative one), else the default below the home folder.
std::string BaseDirectory(const char* variable, const char* defaultBelowHome) {
    std::string folder = GetEnvironment(variable);
    if (!folder.empty() && folder.front() == '/') {
        return WithoutTrailingSlashes(folder);
    }
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

std::string Unescape(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
        }
        result += text[i];
    }
    return result;
}

// Reads one XDG_<NAME>_DIR line of user-dirs.dirs. Its values are "$HOME/..." or absolute
// paths; a folder set to the home folder itself is how the user switches it off.
std::string UserDirectory(const std::string& name) {
    const std::string key = "XDG_" + name + "_DIR";
    const std::string home = HomeFolder();
    std::ifstream in(BaseDirectory("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string found;
    bool present = false;
    for (std::string line; std::getline(in, line);) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::string_view rest = std::string_view(line).substr(start);
        if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != "=") {
            continue;
        }
        std::string_view value = rest.substr(key.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.remove_suffix(1);
        }
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        std::string path = Unescape(value);
        if (path == "$HOME" || path.rfind("$HOME/", 0) == 0) {
            path = home.empty() ? std::string() : home + path.substr(5);
        } else if (path.empty() || path.front() != '/') {
            path.clear();
        }
        found = WithoutTrailingSlashes(path);
        present = true;
    }
    if (!present) {
        // The XDG user-dirs rules default only the desktop folder; the others are then unset.
        return name == "DESKTOP" && !home.empty() ? home + "/Desktop" : std::string();
    }
    return found == home ? std::string() : found;
}

} // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::DesktopDirectory:
        return UserDirectory("DESKTOP");
    case SpecialFolder::AppData:
        return ApplicationDataFolder();
    case SpecialFolder::Programs: {
        std::string data = ApplicationDataFolder();
        return data.empty() ? data : data + "/applications";
    }
    case SpecialFolder::Startup: {
        std::string config = BaseDirectory("XDG_CONFIG_HOME", ".config");
        return config.empty() ? config : config + "/autostart";
    }
    case SpecialFolder::LocalAppData:
        return BaseDirectory("XDG_STATE_HOME", ".local/state");
    case SpecialFolder::InternetCache:
        return BaseDirectory("XDG_CACHE_HOME", ".cache");
    case SpecialFolder::Temporary: {
        std::string temporary = GetEnvironment("TMPDIR");
        return temporary.empty() || temporary.front() != '/' ? "/tmp" : WithoutTrailingSlashes(temporary);
    }
    case SpecialFolder::Templates:
        return UserDirectory("TEMPLATES");
    case SpecialFolder::MyMusic:
        return UserDirectory("MUSIC");
    case SpecialFolder::MyPictures:
        return UserDirectory("PICTURES");
    case SpecialFolder::MyVideo:
        return UserDirectory("VIDEOS");
    case SpecialFolder::Profile:
        return HomeFolder();
    default:
        // The Windows, system, font, start-menu, program-files and all-users folders have no
        // counterpart here.
        return {};
    }
}

} // namespace vistrel::platform
