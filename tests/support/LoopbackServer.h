#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace vistrel::test {

// What every local test server shares: a socket bound to 127.0.0.1 on a free port, a wake signal
// that tells every waiting thread of the server to stop, and the thread that serves. The servers
// (HTTP, DNS, SMTP) hold one and add their protocol.
class LoopbackServer {
public:
    enum class Kind { Stream, Datagram };

    // Binds (and for a stream socket listens); throws std::runtime_error naming `what` when it cannot.
    LoopbackServer(Kind kind, const char* what);
    // Stops first when the owner has not.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Socket() const { return socket_; }
    std::uint16_t Port() const { return port_; }

    // Runs the serving loop on the server's thread; the loop returns once Wait... says stop.
    void Start(std::function<void()> serve);
    // Wakes every waiter for good and joins the serving thread; safe to call again.
    void Stop();

    // Waits until the descriptor can be read (or written, with `forWriting`); false when the server
    // is stopping, or when `timeoutMs` (not negative) passed first.
    bool Wait(int descriptor, bool forWriting = false, int timeoutMs = -1) const;
    // Waits the delay unless the server stops first; false when it stops.
    bool Pause(int milliseconds) const;

private:
    int socket_ = -1;
    int wake_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace vistrel::test
