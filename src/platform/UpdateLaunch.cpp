#include "platform/UpdateLaunch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vistrel::platform {

std::error_code StartDetachedProgram(const std::string& path) {
    // Everything the children need is prepared here: after fork only async-signal-safe calls run.
    std::vector<char> file(path.begin(), path.end());
    file.push_back('\0');
    char* arguments[] = {file.data(), nullptr};
    sigset_t none;
    sigemptyset(&none);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return {errno, std::generic_category()};
    }
    pid_t child = ::fork();
    if (child < 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {error, std::generic_category()};
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // Sockets and files this process left inheritable must not stay open in the new program.
        ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(file.data(), arguments);
        int error = errno;
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t count;
    while ((count = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (count == static_cast<ssize_t>(sizeof execError)) {
        return {execError, std::generic_category()};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::make_error_code(std::errc::resource_unavailable_try_again);
    }
    return {};
}

} // namespace vistrel::platform
