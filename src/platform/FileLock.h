#pragma once

#include <string>

namespace vistrel::platform {

// An exclusive lock on a file, held while the object lives. The system drops it when the process
// ends in any way, killed included, so a lock never outlives its holder.
class TFileLock {
public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    enum class TResult { Locked, HeldByAnother, Unavailable };

    // Creates the file when missing and takes the lock without waiting. Unavailable when the file
    // cannot be opened or locked at all.
    TResult TryLock(const std::string& path);
    void Unlock();
    bool Locked() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

} // namespace vistrel::platform
