/*
 * Copies a regular file to a new path without ever overwriting anything. The source is opened
 * first and checked with fstat on the open descriptor. The target is created with O_EXCL, the
 * bytes are copied in 64 KiB reads, then flushed and closed, and a failed copy is unlinked.
 * TDescriptor closes each descriptor on every return path; the target's is closed explicitly so
 * that a close error counts.
 */
#include "platform/FileCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::platform {

namespace {
// Must run right after the failing call, before another call can change errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Closes the descriptor when the scope ends.
class TDescriptor {
public:
    explicit TDescriptor(int value) : value_(value) {}
    ~TDescriptor() {
        if (value_ >= 0) {
            ::close(value_);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return value_; }
    // Closes now, so that a failure of the close itself is seen.
    bool Close() {
        // value_ is cleared before closing, so the destructor never closes the number a second
        // time, even when this close fails.
        int value = value_;
        value_ = -1;
        return ::close(value) == 0;
    }

private:
    int value_;
};

std::error_code CopyBytes(int source, int target) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        // A read of zero bytes is the end of the file and ends the copy with no error.
        if (got == 0) {
            return {};
        }
        // Handles short writes by resuming at done; EINTR retries the same remaining chunk.
        for (ssize_t done = 0; done < got;) {
            ssize_t written = ::write(target, buffer + done, static_cast<size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return LastError();
            }
            done += written;
        }
    }
}
} // namespace

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::error_code CopyFileNoReplace(const std::string& from, const std::string& to) {
    // Opened without waiting, so that a pipe in place of the file cannot block before the test below.
    TDescriptor source(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (source.Get() < 0) {
        return LastError();
    }
    struct stat info {};
    // fstat on the open descriptor checks the file that will be read, not whatever the path names
    // a moment later.
    if (::fstat(source.Get(), &info) != 0) {
        return LastError();
    }
    if (!S_ISREG(info.st_mode)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // O_CREAT | O_EXCL fails with EEXIST when anything already has that name, so an existing file
    // is never truncated; 0666 is then reduced by the umask.
    TDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (target.Get() < 0) {
        return LastError();
    }
    std::error_code error = CopyBytes(source.Get(), target.Get());
    if (!error && ::fsync(target.Get()) != 0) {
        error = LastError();
    }
    if (!target.Close() && !error) {
        error = LastError();
    }
    // The unlink only runs after O_EXCL succeeded, so it removes the file this call created.
    if (error) {
        ::unlink(to.c_str());
    }
    return error;
}

} // namespace vistrel::platform
