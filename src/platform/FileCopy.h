#pragma once

#include <string>
#include <system_error>

namespace vistrel::platform {

// True when the path names a regular file (symbolic links followed).
bool IsRegularFile(const std::string& path);

// Copies a regular file's bytes to a new file `to`, flushed to disk. Never replaces anything: an
// existing `to` fails with "file exists". Fails with "no such file" when `from` is missing and
// with "invalid argument" when it is not a regular file (a pipe is never read). A copy left
// half-written by a failure is removed again.
std::error_code CopyFileNoReplace(const std::string& from, const std::string& to);

} // namespace vistrel::platform
