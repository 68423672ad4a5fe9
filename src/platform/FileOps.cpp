/*
 * File-system helpers that report failures as std::error_code built from errno. MoveFileNoReplace
 * fsyncs the source and tries RenameNoReplace. Only on a cross-device error does it call
 * CopyBeside, which writes a hidden copy with the source's permissions into the target's folder.
 * It then renames that copy into place without replacing anything and unlinks the source.
 * RenameNoReplace itself falls back from renameat2 to link and unlink where the flag is not
 * supported.
 */
#include "platform/FileOps.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vistrel::platform {

namespace {
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// mkostemp and mkostemps rewrite the X in place, so they need a writable, NUL-terminated buffer.
std::vector<char> Pattern(const std::string& text) {
    std::vector<char> pattern(text.begin(), text.end());
    pattern.push_back('\0');
    return pattern;
}

// Loops over short writes; EINTR retries, any other failure returns false with errno from write.
bool WriteAll(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The descriptor is closed whether fsync worked or not; only fsync's error is returned.
std::error_code SyncFile(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return LastError();
    }
    std::error_code error;
    if (::fsync(descriptor) != 0) {
        error = LastError();
    }
    ::close(descriptor);
    return error;
}

// Copies the file's bytes and permissions to a new hidden file in the target's folder, flushed to
// disk; returns the copy's path.
std::string CopyBeside(const std::string& from, const std::string& to, std::error_code& error) {
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = LastError();
        return {};
    }
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        error = LastError();
        ::close(source);
        return {};
    }
    std::filesystem::path target(to);
    // For target "/b/x.dat" the pattern is "/b/.x.dat.XXXXXX"; being in the target's folder keeps
    // the final rename on one file system.
    std::vector<char> copy =
        Pattern((target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string());
    int destination = ::mkostemp(copy.data(), O_CLOEXEC);
    if (destination < 0) {
        error = LastError();
        ::close(source);
        return {};
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t count = ::read(source, buffer.data(), buffer.size());
        // An interrupted read is retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // After a failed WriteAll, errno still holds write's error, which LastError picks up.
        if (count < 0 || (count > 0 && !WriteAll(destination, buffer.data(), static_cast<size_t>(count)))) {
            error = LastError();
            break;
        }
        if (count == 0) {
            break;
        }
    }
    // The mask keeps permission, set-id and sticky bits but drops the file-type bits; mkostemp
    // created the copy with 0600.
    if (!error && ::fchmod(destination, status.st_mode & 07777) != 0) {
        error = LastError();
    }
    if (!error && ::fsync(destination) != 0) {
        error = LastError();
    }
    if (::close(destination) != 0 && !error) {
        error = LastError();
    }
    ::close(source);
    // Any failure removes the copy, so no hidden file is left behind.
    if (error) {
        ::unlink(copy.data());
        return {};
    }
    return copy.data();
}
} // namespace

std::string TemporaryFolder() {
    std::string folder = GetEnvironment("TMPDIR");
    if (folder.empty() || folder.front() != '/') {
        folder = "/tmp";
    }
    return folder;
}

std::string CreateTemporaryFile(const std::string& folder, const std::string& prefix,
                                std::error_code& error) {
    const std::string suffix = ".tmp";
    std::vector<char> name = Pattern((std::filesystem::path(folder) / (prefix + "XXXXXX" + suffix)).string());
    // The suffix length tells mkostemps that ".tmp" follows the X, so prefix "log-" in "/tmp"
    // gives a name like "/tmp/log-" plus six characters plus ".tmp".
    int descriptor = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor < 0) {
        error = LastError();
        return {};
    }
    ::close(descriptor);
    error.clear();
    return name.data();
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    // EINVAL comes from a file system without the flag and ENOSYS from a kernel without renameat2;
    // others, such as EEXIST or EXDEV, are returned unchanged.
    if (errno != EINVAL && errno != ENOSYS) {
        return LastError();
    }
    // File systems without the no-replace flag: a hard link fails as well when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return LastError();
    }
    ::unlink(from.c_str());
    return {};
}

std::error_code RenameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return LastError();
    }
    return {};
}

std::error_code RemoveFile(const std::string& path) {
    // ENOENT counts as success.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return LastError();
    }
    return {};
}

std::error_code CheckFolderWritable(const std::string& folder) {
    // Creating and renaming entries needs both write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return LastError();
    }
    return {};
}

std::error_code MoveFileNoReplace(const std::string& from, const std::string& to) {
    // Flushed first, so the bytes are on disk before a rename makes them visible under the new
    // name.
    if (std::error_code error = SyncFile(from)) {
        return error;
    }
    std::error_code error = RenameNoReplace(from, to);
    // Only EXDEV leads to copying; success and all other errors are returned at once.
    if (error != std::errc::cross_device_link) {
        return error;
    }
    // Fail early, before copying, when the target is taken; the final rename checks again.
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    error.clear();
    std::string copy = CopyBeside(from, to, error);
    if (error) {
        return error;
    }
    // A target created after the lstat makes this rename fail too, and the copy is then removed.
    if ((error = RenameNoReplace(copy, to))) {
        ::unlink(copy.c_str());
        return error;
    }
    ::unlink(from.c_str());
    return {};
}

std::error_code GetFilePermissions(const std::string& path, unsigned& permissions) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return LastError();
    }
    permissions = status.st_mode & 07777;
    return {};
}

std::error_code SetFilePermissions(const std::string& path, unsigned permissions) {
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) != 0) {
        return LastError();
    }
    return {};
}

} // namespace vistrel::platform
