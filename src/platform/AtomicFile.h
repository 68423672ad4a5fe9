#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vistrel::platform {

// Replaces the file with the given bytes so that a crash, power loss or full disk leaves either the
// old file or the new one whole: the bytes go to a temporary file in the same folder, are flushed
// to disk, and the temporary file is renamed over the old one. Returns false, with the old file
// untouched, when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that WriteFileAtomically left beside `path` when its process was
// killed in the middle of a write: only regular files named after its own pattern for that path,
// and only when last written longer ago than `minimumAge`, so that a write still under way in
// another process keeps its file. Errors are ignored; returns how many were removed.
int RemoveLeftoverTemporaryFiles(const std::string& path,
                                 std::chrono::seconds minimumAge = std::chrono::seconds(60));

} // namespace vistrel::platform
