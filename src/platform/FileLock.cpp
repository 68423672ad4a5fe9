/*
 * TryLock opens or creates the lock file and takes a non-blocking flock on it. The descriptor
 * stays in descriptor_ while the lock is held, and Unlock and the destructor release the lock by
 * closing it.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vistrel::platform {

TFileLock::~TFileLock() {
    Unlock();
}

TFileLock::TResult TFileLock::TryLock(const std::string& path) {
    // Releases any earlier lock, so a failed retry leaves the object unlocked.
    Unlock();
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return TResult::Unavailable;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another open file holds the lock; any other error makes locking
        // impossible.
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? TResult::HeldByAnother : TResult::Unavailable;
    }
    descriptor_ = descriptor;
    return TResult::Locked;
}

void TFileLock::Unlock() {
    if (descriptor_ >= 0) {
        // Closing the only descriptor of the open file drops the lock.
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace vistrel::platform
