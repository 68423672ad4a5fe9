/*
 * Runs a callback in a forked child and carries its string result back through a pipe: the child
 * writes the whole text and exits, the parent reads until end of file, then reaps the child and
 * accepts the text only on exit code 0.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel::test {

namespace {
// Writes every byte, going round again after EINTR; false on any other write error.
bool WriteAll(int descriptor, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR) {
            return false;
        }
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    return true;
}
} // namespace

std::optional<std::string> RunInChildProcess(const std::function<std::string()>& work) {
    int pipeEnds[2];
    // Close-on-exec means a program the work starts does not inherit the write end, which would
    // otherwise keep the parent's read from reaching end of file.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Stays 1 when work throws, so the parent reports failure.
        int status = 1;
        try {
            status = WriteAll(pipeEnds[1], work()) ? 0 : 1;
        } catch (...) {
        }
        // No exit handlers: they belong to the parent (and the leak checker would report what the
        // libraries keep for the process's whole life).
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    // The parent closed its write end above, so read returns 0 once the child has exited.
    std::string result;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return result;
}

} // namespace vistrel::test
