#pragma once

#include <string>
#include <system_error>

namespace vistrel::platform {

// The folder for temporary files: $TMPDIR when it names an absolute path, else /tmp.
std::string TemporaryFolder();

// Creates a new, empty file named <prefix><unique part>.tmp in the folder, readable and writable by
// the user only. Returns its full path, or an empty path with the system's error.
std::string CreateTemporaryFile(const std::string& folder, const std::string& prefix, std::error_code& error);

// Renames a file; fails with "file exists" instead of replacing an existing target.
std::error_code RenameNoReplace(const std::string& from, const std::string& to);

// Renames a file over the target, which is replaced in one step when it exists.
std::error_code RenameReplacing(const std::string& from, const std::string& to);

// Removes a file; a missing file is no error.
std::error_code RemoveFile(const std::string& path);

// Whether this user may add, rename and remove files in the folder; the system's reason when not
// (a folder of another user, a read-only file system).
std::error_code CheckFolderWritable(const std::string& folder);

// Moves a file to a path that must not exist yet, flushing it to disk first. Across file systems
// the file is copied into the target's folder under a temporary name and renamed into place there,
// so the target never appears half-written; the source is removed afterwards.
std::error_code MoveFileNoReplace(const std::string& from, const std::string& to);

// Permission bits (07777) of a file.
std::error_code GetFilePermissions(const std::string& path, unsigned& permissions);
std::error_code SetFilePermissions(const std::string& path, unsigned permissions);

} // namespace vistrel::platform
