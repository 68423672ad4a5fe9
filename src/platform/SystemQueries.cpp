#include "platform/SystemQueries.h"

#include "platform/BrowserCommand.h"
#include "platform/PathSearch.h"
#include "platform/Process.h"

#include <cstdlib>
#include <sys/stat.h>

namespace vistrel::platform {

namespace {

class TLinuxSystemQueries final : public ISystemQueries {
public:
    std::optional<std::string> SearchPath(const std::string& name) const override {
        return FindProgramOnPath(name);
    }

    std::optional<std::string> Environment(const std::string& name) const override {
        const char* value = std::getenv(name.c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }

    // Linux has no drive letters: a device path stays as it is.
    std::uint32_t LogicalDrives() const override { return 0; }
    std::optional<std::string> DriveDevice(const std::string&) const override { return std::nullopt; }

    std::string SpecialFolderPath(SpecialFolder folder) const override {
        return platform::SpecialFolderPath(folder);
    }

    // File names have no short form here, so an existing path is already in its long form.
    std::optional<std::string> LongPathName(const std::string& path) const override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? std::optional(path) : std::nullopt;
    }

    // There is no shell name space to resolve such a path in.
    std::optional<std::string> ShellNamespacePath(const std::string&) const override { return std::nullopt; }

    std::optional<TFileAttributes> ReadFileAttributes(const std::string& path) const override {
        struct stat info {};
        if (path.empty() || stat(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        return TFileAttributes{static_cast<std::int64_t>(info.st_size),
                              static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                                  info.st_mtim.tv_nsec};
    }

    // Executables here carry no version resource.
    std::optional<TVersionTexts> ReadVersionTexts(const std::string&) const override { return std::nullopt; }

    std::optional<std::string> DefaultBrowserCommand() const override {
        return platform::DefaultBrowserCommand();
    }

    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) const override {
        return StartDetachedProcess(program, arguments);
    }
};

} // namespace

const ISystemQueries& GetSystemQueries() {
    static const TLinuxSystemQueries queries;
    return queries;
}

} // namespace vistrel::platform
