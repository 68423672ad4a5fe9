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

// The first half of WriteFileAtomically: writes the bytes to a new temporary file beside `path`,
// named as WriteFileAtomically names its own, and flushes them to disk. Returns the temporary file's
// path, or an empty text with errno set and nothing left behind when a step fails. Whoever renames
// it to its place should then sync the folder.
std::string WriteTemporaryFileBeside(const std::string& path, std::string_view bytes);

// Flushes the folder's entries to disk, so that a rename into it lasts a power loss. Errors are
// ignored.
void SyncFolder(const std::string& folder);

// Removes the temporary files that WriteFileAtomically left beside `path` when its process was
// killed in the middle of a write: only regular files named after its own pattern for that path,
// and only when last written longer ago than `minimumAge`, so that a write still under way in
// another process keeps its file. Errors are ignored; returns how many were removed.
int RemoveLeftoverTemporaryFiles(const std::string& path,
                                 std::chrono::seconds minimumAge = std::chrono::seconds(60));

} // namespace vistrel::platform
