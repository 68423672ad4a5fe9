/*
 * Writes whole files so that readers see either the old content or the new, never a mix.
 * WriteTemporaryFileBeside creates a uniquely named hidden file next to the target with mkstemp,
 * then writes it, fsyncs it and closes it. WriteFileAtomically then renames that file over the
 * target and fsyncs the folder, so that the rename itself survives a power loss.
 * RemoveLeftoverTemporaryFiles looks in the same folder for names built by TemporaryPrefix and
 * kRandomPart. Writer and sweeper must both build names through these two helpers, or the sweep
 * stops matching.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vistrel::platform {

namespace {
// Loops because write may take fewer bytes than asked; the view loses what was written each round.
// EINTR retries the same bytes; any other error returns false with errno left as write set it.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The temporary file's name for a target file: ".<name>.XXXXXX", the X replaced by mkstemp.
constexpr std::string_view kRandomPart = "XXXXXX";

// For target "/data/state.json" this gives ".state.json."; the folder is not included, so callers
// join it themselves.
std::string TemporaryPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

// mkstemp fills the X with letters and digits only.
bool IsRandomPart(std::string_view text) {
    if (text.size() != kRandomPart.size()) {
        return false;
    }
    for (char c : text) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

} // namespace

// O_DIRECTORY makes the open fail when the path is not a folder, and then nothing is synced.
void SyncFolder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

std::string WriteTemporaryFileBeside(const std::string& path, std::string_view bytes) {
    std::filesystem::path target(path);
    // A bare name like "state.json" has an empty parent; "." puts the temporary file in the
    // current folder, the same folder the rename targets, so the rename never crosses file
    // systems.
    std::string folder = target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    std::string pattern =
        (std::filesystem::path(folder) / (TemporaryPrefix(target) + std::string(kRandomPart))).string();
    // mkstemp rewrites the X in place, so it needs a writable, NUL-terminated buffer; the final
    // name is read back from here.
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');

    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return {};
    }
    // Keep the permissions an ordinary new file would get, not mkstemp's private 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);

    // && stops at a failed write, so fsync runs only on complete contents, which must be on disk
    // before a rename can publish them.
    bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // close is evaluated first so it runs even after a failed write; the descriptor is closed on
    // every path and a close error also counts as failure.
    written = (::close(descriptor) == 0) && written;
    if (!written) {
        // Saved because unlink may overwrite errno, and callers expect the error of the step that
        // failed.
        const int error = errno;
        ::unlink(temporary.data());
        errno = error;
        return {};
    }
    return std::string(temporary.data());
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = WriteTemporaryFileBeside(path, bytes);
    if (temporary.empty()) {
        return false;
    }
    // POSIX rename replaces an existing target in one step, so readers see the old file or the new
    // one; both names are in one folder, so it stays on one file system.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // Without this the new directory entry could be lost on power failure even though the file's
    // bytes were flushed.
    SyncFolder(folder.empty() ? std::string(".") : folder);
    return true;
}

int RemoveLeftoverTemporaryFiles(const std::string& path, std::chrono::seconds minimumAge) {
    std::filesystem::path target(path);
    std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    // Read once for all entries and compared with st_mtime in whole seconds: with minimumAge 60, a
    // file written 30 seconds ago is kept and one written 90 seconds ago is removed.
    const time_t now = ::time(nullptr);
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // increment(error) does not throw: a read error ends the loop, and a folder that cannot be
    // opened leaves error set so nothing runs and 0 is returned.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        // For "state.json" the prefix ".state.json." has 12 characters, so only 18-character names
        // starting with it and ending in six letters or digits, such as ".state.json.a1B2c3", go
        // on.
        if (name.size() != prefix.size() + kRandomPart.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            !IsRandomPart(std::string_view(name).substr(prefix.size()))) {
            continue;
        }
        struct stat status {};
        std::string entryPath = entries->path().string();
        // Not through a link: only a file this program made itself.
        if (::lstat(entryPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            now - status.st_mtime < static_cast<time_t>(minimumAge.count())) {
            continue;
        }
        // Only successful unlinks are counted; a file another process removed first is not.
        if (::unlink(entryPath.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

} // namespace vistrel::platform
