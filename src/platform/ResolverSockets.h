#pragma once

#include <chrono>
#include <vector>

namespace vistrel::platform {

// One socket of a DNS query in progress and what the resolver waits for on it.
struct TResolverSocket {
    int Handle = -1;
    bool WantRead = false;
    bool WantWrite = false;
    bool Readable = false;
    bool Writable = false;
};

// Waits until one of the sockets is ready or the timeout passes, and marks the ready ones.
// Returns false when the time ran out (or the wait failed) with nothing ready.
bool WaitForResolverSockets(std::vector<TResolverSocket>& sockets, std::chrono::milliseconds timeout);

} // namespace vistrel::platform
