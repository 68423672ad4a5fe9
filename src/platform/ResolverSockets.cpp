/*
 * Waits with poll on the sockets of a DNS query. Each TResolverSocket's wishes become a pollfd at
 * the same index, poll runs until the deadline, and the returned events are copied back by that
 * index.
 */
#include "platform/ResolverSockets.h"

#include <cerrno>
#include <poll.h>

namespace vistrel::platform {

bool WaitForResolverSockets(std::vector<TResolverSocket>& sockets, std::chrono::milliseconds timeout) {
    std::vector<pollfd> polled;
    polled.reserve(sockets.size());
    for (TResolverSocket& socket : sockets) {
        // Clearing the flags first means a false return leaves every socket marked not ready.
        socket.Readable = socket.Writable = false;
        short events = static_cast<short>((socket.WantRead ? POLLIN : 0) | (socket.WantWrite ? POLLOUT : 0));
        polled.push_back(pollfd{socket.Handle, events, 0});
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // The time left is recomputed after each interrupted poll, so signals never stretch the
        // whole wait. A passed deadline gives a zero-timeout poll.
        int waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        int ready = poll(polled.data(), polled.size(), waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the time ran out; any other error also counts as nothing ready.
        if (ready <= 0) {
            return false;
        }
        break;
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
        // An error or hang-up is reported as readable, so that the resolver reads it and fails.
        sockets[i].Readable = (polled[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        sockets[i].Writable = (polled[i].revents & POLLOUT) != 0;
    }
    return true;
}

} // namespace vistrel::platform
