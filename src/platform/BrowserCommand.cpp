#include "platform/BrowserCommand.h"

#include "platform/DesktopEntry.h"
#include "platform/Folders.h"
#include "platform/PathSearch.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace vistrel::platform {

namespace {

std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t colon = text.find(':', start);
        if (colon == std::string::npos) {
            colon = text.size();
        }
        if (colon > start) {
            parts.push_back(text.substr(start, colon - start));
        }
        start = colon + 1;
    }
    return parts;
}

std::string Home() {
    return GetEnvironment("HOME");
}

// A single XDG base directory: the variable when absolute, else the default under $HOME.
std::string BaseDirectory(const char* variable, const char* defaultBelowHome) {
    std::string folder = GetEnvironment(variable);
    if (!folder.empty() && folder.front() == '/') {
        return folder;
    }
    std::string home = Home();
    return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

// A list of XDG base directories: the absolute entries of the variable, else the defaults.
std::vector<std::string> BaseDirectories(const char* variable, const char* defaults) {
    std::vector<std::string> folders;
    for (const std::string& folder : SplitColons(GetEnvironment(variable))) {
        if (folder.front() == '/') {
            folders.push_back(folder);
        }
    }
    return folders.empty() ? SplitColons(defaults) : folders;
}

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    if (std::string home = BaseDirectory("XDG_DATA_HOME", ".local/share"); !home.empty()) {
        folders.push_back(home);
    }
    for (std::string& folder : BaseDirectories("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        folders.push_back(std::move(folder));
    }
    return folders;
}

// The mimeapps.list files in the order of the XDG MIME applications rules: per folder the
// desktop-specific files of $XDG_CURRENT_DESKTOP first, then the plain one.
std::vector<std::string> MimeAppsFiles() {
    std::vector<std::string> folders;
    if (std::string home = BaseDirectory("XDG_CONFIG_HOME", ".config"); !home.empty()) {
        folders.push_back(home);
    }
    for (std::string& folder : BaseDirectories("XDG_CONFIG_DIRS", "/etc/xdg")) {
        folders.push_back(std::move(folder));
    }
    for (const std::string& folder : DataFolders()) {
        folders.push_back(folder + "/applications");
    }
    std::vector<std::string> desktops = SplitColons(GetEnvironment("XDG_CURRENT_DESKTOP"));
    for (std::string& desktop : desktops) {
        std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    }
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        for (const std::string& desktop : desktops) {
            files.push_back(folder + "/" + desktop + "-mimeapps.list");
        }
        files.push_back(folder + "/mimeapps.list");
    }
    return files;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A desktop file ID names applications/<sub>/<name>.desktop as "<sub>-<name>.desktop"; each dash
// may stand for a subfolder.
std::optional<std::string> FindDesktopFileIn(const std::string& folder, const std::string& id) {
    if (IsRegularFile(folder + "/" + id)) {
        return folder + "/" + id;
    }
    for (std::size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        std::string subfolder = folder + "/" + id.substr(0, dash);
        if (dash > 0 && IsDirectory(subfolder)) {
            if (auto found = FindDesktopFileIn(subfolder, id.substr(dash + 1))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> FindDesktopFile(const std::string& id) {
    if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 ||
        id.find('/') != std::string::npos || id.front() == '.') {
        return std::nullopt;
    }
    for (const std::string& folder : DataFolders()) {
        if (auto found = FindDesktopFileIn(folder + "/applications", id)) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AbsoluteProgram(const std::string& program) {
    if (program.empty() || program.front() == '%') {
        return std::nullopt;
    }
    if (program.front() == '/') {
        return program;
    }
    return FindProgramOnPath(program);
}

// The command line of an installed application; none when the ID names no usable desktop entry.
// The first data folder holding the ID decides, even when its entry is hidden: that is how a user
// removes a system-wide entry.
std::optional<std::string> ApplicationCommand(const std::string& id) {
    std::optional<std::string> file = FindDesktopFile(id);
    if (!file) {
        return std::nullopt;
    }
    std::optional<KeyFileGroups> groups = ReadKeyFile(*file);
    if (!groups) {
        return std::nullopt;
    }
    auto entry = groups->find("Desktop Entry");
    if (entry == groups->end()) {
        return std::nullopt;
    }
    const auto& keys = entry->second;
    auto value = [&keys](const char* key) -> std::optional<std::string> {
        auto found = keys.find(key);
        return found == keys.end() ? std::nullopt : std::optional(UnescapeKeyFileString(found->second));
    };
    if (value("Hidden") == "true" || (value("Type") && value("Type") != "Application")) {
        return std::nullopt;
    }
    if (auto tryExec = value("TryExec")) {
        auto program = AbsoluteProgram(*tryExec);
        if (!program || !IsExecutableFile(*program)) {
            return std::nullopt;
        }
    }
    auto exec = value("Exec");
    auto arguments = exec ? SplitExecLine(*exec) : std::nullopt;
    if (!arguments) {
        return std::nullopt;
    }
    auto program = AbsoluteProgram(arguments->front());
    // A quote inside the program's path could not be told apart from the end of its quoting.
    if (!program || program->find('"') != std::string::npos) {
        return std::nullopt;
    }
    std::string command = "\"" + *program + "\"";
    for (std::size_t i = 1; i < arguments->size(); ++i) {
        command += " " + QuoteCommandArgument((*arguments)[i]);
    }
    return command;
}

std::vector<std::string> ListValue(const KeyFileGroups& groups, const char* group, const std::string& key) {
    auto found = groups.find(group);
    if (found == groups.end()) {
        return {};
    }
    auto item = found->second.find(key);
    return item == found->second.end() ? std::vector<std::string>() : SplitKeyFileList(item->second);
}

} // namespace

std::optional<std::string> DefaultHandlerCommand(const std::string& mimeType) {
    std::vector<KeyFileGroups> lists;
    for (const std::string& file : MimeAppsFiles()) {
        if (auto groups = ReadKeyFile(file)) {
            lists.push_back(std::move(*groups));
        }
    }
    // The first installed default wins, in the order of the files.
    for (const KeyFileGroups& list : lists) {
        for (const std::string& id : ListValue(list, "Default Applications", mimeType)) {
            if (auto command = ApplicationCommand(id)) {
                return command;
            }
        }
    }
    // Without one, the most preferred added association that no file of the same or higher
    // precedence removed.
    std::set<std::string> removed;
    for (const KeyFileGroups& list : lists) {
        for (const std::string& id : ListValue(list, "Removed Associations", mimeType)) {
            removed.insert(id);
        }
        for (const std::string& id : ListValue(list, "Added Associations", mimeType)) {
            if (removed.count(id) == 0) {
                if (auto command = ApplicationCommand(id)) {
                    return command;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> DefaultBrowserCommand() {
    return DefaultHandlerCommand("x-scheme-handler/http");
}

std::string QuoteCommandArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SplitCommandArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                argument += text[++i];
            } else {
                argument += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArgument) {
                arguments.push_back(std::move(argument));
                argument.clear();
            }
            inArgument = false;
        } else if (c == '"') {
            inQuotes = true;
            inArgument = true;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace vistrel::platform
