/*
 * Routes signals into a non-blocking pipe. The constructor makes the pipe, publishes its write end
 * in the process-wide signalWriteEnd and installs WriteSignal for each signal. The event loop
 * drains the read end with TakeSignals. The destructor restores the handlers in reverse order and
 * hands back the previous write end.
 */
#include "platform/SignalPipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vistrel::platform {

namespace {

// Atomic because the handler reads it while a constructor or destructor may be swapping it.
std::atomic<int> signalWriteEnd{-1};

void WriteSignal(int signalNumber) {
    // Saved because write inside a handler could change errno under the interrupted code.
    const int savedError = errno;
    const int target = signalWriteEnd.load();
    if (target >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds enough to wake the loop; the byte may be dropped.
        [[maybe_unused]] ssize_t written = ::write(target, &byte, 1);
    }
    errno = savedError;
}

} // namespace

TSignalPipe::TSignalPipe(std::initializer_list<int> signalNumbers) {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        return;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    // The earlier destination is kept so that nested pipes hand it back as each one is destroyed.
    previousWriteEnd_ = signalWriteEnd.exchange(writeEnd_);
    for (int signalNumber : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = &WriteSignal;
        sigemptyset(&action.sa_mask);
        // Calls interrupted by the signal go on, so no caller has to expect EINTR because of it.
        action.sa_flags = SA_RESTART;
        struct sigaction earlier {};
        if (::sigaction(signalNumber, &action, &earlier) == 0) {
            // Only signals whose handler was actually replaced are recorded, so the destructor
            // restores nothing it did not change.
            earlier_.emplace_back(signalNumber, earlier);
        }
    }
}

TSignalPipe::~TSignalPipe() {
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
        ::sigaction(it->first, &it->second, nullptr);
    }
    if (readEnd_ < 0) {
        return;
    }
    // Switched back before closing, so the handler never writes to a closed or reused descriptor.
    signalWriteEnd.store(previousWriteEnd_);
    ::close(writeEnd_);
    ::close(readEnd_);
}

std::vector<int> TSignalPipe::TakeSignals() {
    std::vector<int> arrived;
    if (readEnd_ < 0) {
        return arrived;
    }
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(readEnd_, bytes, sizeof bytes);
        // The read end is non-blocking: an empty pipe returns -1 with EAGAIN, which ends the
        // drain.
        if (count <= 0) {
            break;
        }
        arrived.insert(arrived.end(), bytes, bytes + count);
    }
    return arrived;
}

} // namespace vistrel::platform
