#pragma once

#include <csignal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vistrel::platform {

// Turns the given signals into bytes on a pipe, so that an event loop watching the read end handles
// them in its own time instead of inside the signal handler, where almost nothing is safe to do.
// One pipe at a time: a second one replaces the first's destination until it goes.
class TSignalPipe {
public:
    explicit TSignalPipe(std::initializer_list<int> signalNumbers);
    // Puts the earlier handlers back and closes the pipe.
    ~TSignalPipe();
    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

    // The end to watch for reading; -1 when no pipe could be made (the signals then keep their
    // earlier handling).
    int ReadEnd() const { return readEnd_; }

    // The signals that arrived since the last call, oldest first; empty when none did.
    std::vector<int> TakeSignals();

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    int previousWriteEnd_ = -1;
    // The handlers in force before, to put back.
    std::vector<std::pair<int, struct sigaction>> earlier_;
};

} // namespace vistrel::platform
