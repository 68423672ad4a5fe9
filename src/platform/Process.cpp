#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vistrel::platform {

namespace {

// Runs in the forked grandchild: only async-signal-safe calls from here on.
[[noreturn]] void RunProgram(const char* program, char* const argv[], int errorPipe) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr);
    int nullInput = open("/dev/null", O_RDONLY);
    if (nullInput >= 0) {
        dup2(nullInput, STDIN_FILENO);
        if (nullInput != STDIN_FILENO) {
            close(nullInput);
        }
    }
    // Descriptors the program's libraries left inheritable must not leak into the browser.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(program, argv);
    int error = errno;
    [[maybe_unused]] ssize_t written = write(errorPipe, &error, sizeof error);
    _exit(127);
}

} // namespace

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments) {
    // Everything the children need is prepared before fork: they may not allocate.
    std::string programCopy = program;
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    argv.reserve(argumentCopies.size() + 2);
    argv.push_back(programCopy.data());
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child starts a new session and leaves at once, so the program is
        // adopted by init and never becomes a zombie of ours.
        close(pipeEnds[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            RunProgram(programCopy.c_str(), argv.data(), pipeEnds[1]);
        }
        if (grandchild < 0) {
            int error = errno;
            [[maybe_unused]] ssize_t written = write(pipeEnds[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes on a successful exec, so a read of zero bytes means the program runs.
    int error = 0;
    ssize_t got;
    do {
        got = read(pipeEnds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(pipeEnds[0]);
    return got == 0;
}

} // namespace vistrel::platform
