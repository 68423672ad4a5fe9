#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// What the file data cache knows about one file.
struct TFileElementData {
    std::string Path;
    std::string FileDescription;
    std::string FileVersion;
    std::string CompanyName;
    std::int64_t Size = 0; // -1 when the file's attributes cannot be read
    std::string DisplayPath;
    // Days since 30 December 1899 with the time of day as fraction, UTC as the file system keeps it.
    double LastWriteTime = 0;
};

} // namespace vistrel
