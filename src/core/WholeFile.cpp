/*
 * Reads a file whole through POSIX open and read in 64 KiB chunks, reserving room for the size
 * fstat reports. A read interrupted by a signal is retried, and any other failure closes the
 * descriptor and throws with errno.
 */
#include "core/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vistrel {

std::string ReadWholeFileOrThrow(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    }
    std::string bytes;
    struct stat status {};
    // A failed fstat or a size of 0 only skips the reservation: the loop reads until end of file
    // either way.
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // errno is saved before close, which may overwrite it.
            int error = errno;
            ::close(descriptor);
            throw std::system_error(error, std::generic_category(), "cannot read " + path);
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return bytes;
}

} // namespace vistrel
