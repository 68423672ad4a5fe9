/*
 * Sets up the socket shared by the test servers and the eventfd that stops them. Stop writes the
 * eventfd once and joins the serving thread. Every Wait or Pause polls that eventfd beside its own
 * descriptor, so all of them return false from then on.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vistrel::test {

LoopbackServer::LoopbackServer(Kind kind, const char* what) {
    socket_ = ::socket(AF_INET, (kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    // An eventfd that is written once and never read stays readable: every poll on it wakes.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || wake_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (kind == Kind::Stream && ::listen(socket_, 64) != 0) ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket_ >= 0) {
            ::close(socket_);
        }
        if (wake_ >= 0) {
            ::close(wake_);
        }
        throw std::runtime_error(std::string("cannot start the ") + what + " on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    Stop();
    ::close(socket_);
    ::close(wake_);
}

void LoopbackServer::Start(std::function<void()> serve) {
    thread_ = std::thread(std::move(serve));
}

void LoopbackServer::Stop() {
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool LoopbackServer::Wait(int descriptor, bool forWriting, int timeoutMs) const {
    for (;;) {
        pollfd waits[2] = {{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                           {wake_, POLLIN, 0}};
        int ready = ::poll(waits, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A ready descriptor counts only while the wake signal is unset, so after Stop every Wait
        // is false even when data is waiting; a timeout also gives false.
        return ready > 0 && waits[1].revents == 0;
    }
}

bool LoopbackServer::Pause(int milliseconds) const {
    pollfd wait = {wake_, POLLIN, 0};
    // poll returns 0 only when the delay ran out with no wake.
    return ::poll(&wait, 1, milliseconds) == 0;
}

} // namespace vistrel::test
