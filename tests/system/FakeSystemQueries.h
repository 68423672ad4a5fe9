/*
 * Stands in for platform::ISystemQueries with public maps that a test fills, so code that asks
 * Windows about paths, drives, variables, files and programs can run anywhere. Each query looks up
 * its key through Find, which returns a copy of the value or nothing. The variable, long-name,
 * file and version maps compare names ignoring A-Z case, as Windows does. VersionReads and Started
 * record calls, so tests can check how often versions were read and what was started;
 * WindowsMachine builds one filled-in machine.
 */
#pragma once

#include "platform/SystemQueries.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vistrel::test {

// Compares like Windows file and variable names: letter case of A-Z ignored.
struct WindowsNameLess {
    // Only ASCII A-Z is folded; other bytes, such as those of a UTF-8 Ä, stay as they are. So
    // "SYSTEMROOT" finds "SystemRoot", but "änne" does not match "Änne".
    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return text;
    }
    bool operator()(const std::string& left, const std::string& right) const {
        return Lower(left) < Lower(right);
    }
};

// A system made of maps, so that Windows machines can be described on any platform.
class FakeSystemQueries : public platform::ISystemQueries {
public:
    // Looked up by exact name, letter case included.
    std::map<std::string, std::string> SearchResults;
    std::map<std::string, std::string, WindowsNameLess> Variables;
    std::map<char, std::string> Drives; // present drive letter and its device path (may be empty)
    std::map<platform::SpecialFolder, std::string> Folders;
    std::map<std::string, std::string, WindowsNameLess> LongNames;
    std::map<std::string, std::string> ShellNames;
    std::map<std::string, platform::TFileAttributes, WindowsNameLess> Files;
    std::map<std::string, platform::TVersionTexts, WindowsNameLess> Versions;
    std::optional<std::string> BrowserCommand;
    bool StartSucceeds = true;
    std::set<std::string> Unstartable; // programs whose start fails

    // Mutable because the const query overrides record into them.
    mutable int VersionReads = 0;
    mutable std::vector<std::pair<std::string, std::vector<std::string>>> Started;

    std::optional<std::string> SearchPath(const std::string& name) const override {
        return Find(SearchResults, name);
    }
    std::optional<std::string> Environment(const std::string& name) const override {
        return Find(Variables, name);
    }
    std::uint32_t LogicalDrives() const override {
        std::uint32_t mask = 0;
        for (const auto& [letter, device] : Drives) {
            // One bit per letter, with A at bit 0: C, D and E give bits 2, 3 and 4, a mask of
            // 0x1C.
            mask |= 1U << (letter - 'A');
        }
        return mask;
    }
    std::optional<std::string> DriveDevice(const std::string& drive) const override {
        // Accepts only a bare "X:"; "C:\" or "C" give nothing, and the letter must match the map's
        // case exactly.
        if (drive.size() != 2 || drive[1] != ':') {
            return std::nullopt;
        }
        auto found = Drives.find(drive[0]);
        // A drive present with an empty device, like E: in WindowsMachine, gives nothing here,
        // though LogicalDrives still lists it.
        return found == Drives.end() || found->second.empty() ? std::nullopt : std::optional(found->second);
    }
    std::string SpecialFolderPath(platform::SpecialFolder folder) const override {
        auto found = Folders.find(folder);
        return found == Folders.end() ? std::string() : found->second;
    }
    std::optional<std::string> LongPathName(const std::string& path) const override {
        if (auto name = Find(LongNames, path)) {
            return name;
        }
        // A known file without a listed long name is its own long name, returned as the caller
        // spelled it, since Files ignores case.
        return Files.count(path) != 0 ? std::optional(path) : std::nullopt;
    }
    std::optional<std::string> ShellNamespacePath(const std::string& path) const override {
        return Find(ShellNames, path);
    }
    std::optional<platform::TFileAttributes> ReadFileAttributes(const std::string& path) const override {
        return Find(Files, path);
    }
    std::optional<platform::TVersionTexts> ReadVersionTexts(const std::string& path) const override {
        // Counted before the lookup, so misses count too.
        ++VersionReads;
        return Find(Versions, path);
    }
    std::optional<std::string> DefaultBrowserCommand() const override { return BrowserCommand; }
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) const override {
        // Every attempt is recorded, including those that then report failure.
        Started.emplace_back(program, arguments);
        // Fails when starting is switched off or when the program is listed in Unstartable,
        // compared with exact case.
        return StartSucceeds && Unstartable.count(program) == 0;
    }

private:
    template <typename Map>
    static std::optional<typename Map::mapped_type> Find(const Map& map, const std::string& key) {
        auto found = map.find(key);
        return found == map.end() ? std::nullopt : std::optional(found->second);
    }
};

// A Windows machine: Windows in C:\WINDOWS on volume 1, a data drive D: on volume 10, a CD drive
// E: without a medium, a user named Änne.
inline FakeSystemQueries WindowsMachine() {
    using platform::SpecialFolder;
    FakeSystemQueries system;
    // Empty is set with an empty value, which is distinct from a variable that is missing.
    system.Variables = {{"SystemRoot", "C:\\WINDOWS"},
                        {"windir", "C:\\WINDOWS"},
                        {"ProgramFiles", "C:\\Program Files"},
                        {"Empty", ""}};
    system.Drives = {{'C', "\\Device\\HarddiskVolume1"}, {'D', "\\Device\\HarddiskVolume10"}, {'E', ""}};
    system.SearchResults = {{"notepad.exe", "C:\\WINDOWS\\system32\\notepad.exe"}};
    // The Temporary folder is given in short form with a trailing backslash; LongNames holds its
    // long form without one.
    system.Folders = {
        {SpecialFolder::DesktopDirectory, "C:\\Users\\Änne\\Desktop"},
        {SpecialFolder::System, "C:\\WINDOWS\\system32"},
        {SpecialFolder::Fonts, "C:\\WINDOWS\\Fonts"},
        {SpecialFolder::Windows, "C:\\WINDOWS"},
        {SpecialFolder::AppData, "C:\\Users\\Änne\\AppData\\Roaming"},
        {SpecialFolder::ProgramFiles, "C:\\Program Files"},
        {SpecialFolder::CommonPrograms, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {SpecialFolder::LocalAppData, "C:\\Users\\Änne\\AppData\\Local"},
        {SpecialFolder::Temporary, "C:\\Users\\ANNE~1\\AppData\\Local\\Temp\\"},
        {SpecialFolder::MyMusic, "C:\\Users\\Änne\\Music"},
        {SpecialFolder::Profile, "C:\\Users\\Änne"},
        {SpecialFolder::Profiles, "C:\\Users"},
    };
    system.LongNames = {
        {"C:\\PROGRA~1\\INTERN~1\\iexplore.exe", "C:\\Program Files\\Internet Explorer\\iexplore.exe"},
        {"C:\\Users\\ANNE~1\\AppData\\Local\\Temp", "C:\\Users\\Änne\\AppData\\Local\\Temp"},
    };
    system.ShellNames = {{"::{450D8FBA-AD25-11D0-98A8-0800361B1103}\\Tools\\app.exe",
                          "C:\\Users\\Änne\\Documents\\Tools\\app.exe"}};
    // notepad.exe is present in both C:\WINDOWS and system32 with different first attribute
    // values, while SearchResults names only the system32 copy.
    system.Files = {
        {"C:\\Program Files\\Mozilla Firefox\\firefox.exe", {1000, 0}},
        {"C:\\Program Files\\Internet Explorer\\iexplore.exe", {2000, 0}},
        {"C:\\Program Files\\My App\\app", {3000, 0}},
        {"C:\\WINDOWS\\system32\\rundll32.exe", {4000, 0}},
        {"C:\\WINDOWS\\system32\\notepad.exe", {5000, 0}},
        {"C:\\WINDOWS\\notepad.exe", {5001, 0}},
        {"C:\\WINDOWS\\system32\\drivers\\x.sys", {6000, 0}},
        {"D:\\Games\\game.exe", {7000, 0}},
        {"C:\\Tools\\drv.sys\\setup.exe", {8000, 0}},
        {"C:\\Users\\Änne\\Documents\\Tools\\app.exe", {9000, 0}},
    };
    system.Versions = {
        {"C:\\Program Files\\Mozilla Firefox\\firefox.exe", {"Firefox", "1.5.0.12", "Mozilla Corporation"}}};
    return system;
}

} // namespace vistrel::test
