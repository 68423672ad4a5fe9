#pragma once

#include <string>
#include <string_view>

namespace vistrel::platform {

// Replaces the file with the given bytes so that a crash, power loss or full disk leaves either the
// old file or the new one whole: the bytes go to a temporary file in the same folder, are flushed
// to disk, and the temporary file is renamed over the old one. Returns false, with the old file
// untouched, when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace vistrel::platform
