#pragma once

#include "platform/SpecialFolders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::platform {

// What the file system reports about a file.
struct TFileAttributes {
    std::int64_t Size = 0;
    // Last-write time in nanoseconds since 1 January 1970, UTC.
    std::int64_t LastWriteNanoseconds = 0;
};

// The version texts a program file carries.
struct TVersionTexts {
    std::string FileDescription;
    std::string FileVersion;
    std::string CompanyName;
};

// Every operating-system query that resolving a file element needs, so that the resolution can
// be run against a fake system (for example one with drive letters and a Windows folder).
class ISystemQueries {
public:
    virtual ~ISystemQueries() = default;

    // Full path of a bare file name found by the system's search order; none when not found.
    virtual std::optional<std::string> SearchPath(const std::string& name) const = 0;
    // The value of an environment variable; none when it is not set.
    virtual std::optional<std::string> Environment(const std::string& name) const = 0;
    // The present drives as a bit mask, bit 0 for A:.
    virtual std::uint32_t LogicalDrives() const = 0;
    // The device path behind a drive name such as "C:"; none when the system has none.
    virtual std::optional<std::string> DriveDevice(const std::string& drive) const = 0;
    // The path of a well-known folder, empty when the system has none.
    virtual std::string SpecialFolderPath(SpecialFolder folder) const = 0;
    // The long form of an existing path; none when the path cannot be resolved.
    virtual std::optional<std::string> LongPathName(const std::string& path) const = 0;
    // The file system path of a shell name-space path (one holding "::"); none when it has none.
    virtual std::optional<std::string> ShellNamespacePath(const std::string& path) const = 0;
    // Size and last-write time; none when the attributes cannot be read.
    virtual std::optional<TFileAttributes> ReadFileAttributes(const std::string& path) const = 0;
    // The file's version texts; none when it carries no version information.
    virtual std::optional<TVersionTexts> ReadVersionTexts(const std::string& path) const = 0;
    // The default web browser's command line; none when no browser is set up.
    virtual std::optional<std::string> DefaultBrowserCommand() const = 0;
    // Starts a program detached with exactly these arguments; false when it could not be started.
    virtual bool StartDetached(const std::string& program,
                               const std::vector<std::string>& arguments) const = 0;
};

// The queries answered by this machine's operating system.
const ISystemQueries& GetSystemQueries();

} // namespace vistrel::platform
