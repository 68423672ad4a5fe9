/*
 * Looks up mail exchangers and IPv4 addresses through one chosen DNS server with c-ares, blocking
 * the calling thread until the answer comes. The constructor builds a channel tied to that server
 * and spreads the overall time-out over the tries. Query sends one request and drives the
 * channel's sockets itself until the callback marks the answer done. MailExchangers and Addresses
 * parse the raw reply, turning a missing record into an empty list and any other failure into an
 * Exception. The library is initialised once per process for every instance.
 */
#include "services/DnsLookup.h"

#include "platform/Exception.h"
#include "platform/ResolverSockets.h"

#include <algorithm>
#include <ares.h>
#include <mutex>
#include <netinet/in.h>

namespace vistrel {

namespace {
constexpr int kClassInternet = 1;
constexpr int kTypeAddress = 1;
constexpr int kTypeMailExchanger = 15;
// Each query is sent up to three times, the wait doubling each time (1 + 2 + 4 shares).
constexpr int kTries = 3;
constexpr int kTimeoutShares = 7;

std::once_flag libraryInitialised;

// Both "no data" and "name not found" mean the name has no such record, which callers get as an
// empty list rather than an error.
bool IsMissingRecord(int status) {
    return status == ARES_ENODATA || status == ARES_ENOTFOUND;
}
} // namespace

// Filled by the query callback: Done ends the wait loop in Query, and Bytes is kept only when the
// status is success.
struct TDnsLookup::TAnswer {
    bool Done = false;
    int Status = ARES_SUCCESS;
    std::vector<unsigned char> Bytes;
};

TDnsLookup::TDnsLookup(const std::string& server, unsigned short port, std::chrono::milliseconds timeout) {
    std::call_once(libraryInitialised, [] { ares_library_init(ARES_LIB_INIT_ALL); });

    ares_addr_port_node node{};
    node.family = AF_INET;
    // Only a dotted IPv4 server address is accepted; anything else throws before a channel exists.
    if (ares_inet_pton(AF_INET, server.c_str(), &node.addr.addr4) != 1) {
        throw Exception("Invalid DNS server address " + server);
    }
    node.udp_port = port;
    node.tcp_port = port;

    ares_options options{};
    // Take the server's answer as it is: with one server, retrying after a refusal only adds delay.
    options.flags = ARES_FLAG_NOCHECKRESP | ARES_FLAG_NOSEARCH;
    // The time-out is split into seven shares, the first try getting one: 3500 ms gives 500 ms,
    // then 1000 and 2000, 3500 ms in all. Below 7 ms the share is clamped to 1 ms.
    options.timeout = std::max<int>(1, static_cast<int>(timeout.count() / kTimeoutShares));
    options.tries = kTries;
    int status = ares_init_options(&channel_, &options, ARES_OPT_FLAGS | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES);
    if (status != ARES_SUCCESS) {
        throw Exception(ares_strerror(status));
    }
    status = ares_set_servers_ports(channel_, &node);
    if (status != ARES_SUCCESS) {
        // The constructor is throwing, so the destructor will not run and the channel must be
        // destroyed here.
        ares_destroy(channel_);
        throw Exception(ares_strerror(status));
    }
}

TDnsLookup::~TDnsLookup() {
    ares_destroy(channel_);
}

TDnsLookup::TAnswer TDnsLookup::Query(const std::string& name, int type) {
    TAnswer answer;
    // Captures nothing so it converts to the plain function pointer c-ares takes; the answer
    // reaches it through arg.
    auto onAnswer = [](void* arg, int status, int, unsigned char* bytes, int length) {
        auto* result = static_cast<TAnswer*>(arg);
        result->Done = true;
        result->Status = status;
        if (status == ARES_SUCCESS && bytes != nullptr && length > 0) {
            result->Bytes.assign(bytes, bytes + length);
        }
    };
    ares_query(channel_, name.c_str(), kClassInternet, type, onAnswer, &answer);
    try {
        while (!answer.Done) {
            ares_socket_t handles[ARES_GETSOCK_MAXNUM];
            // The returned bits say, for each handle, whether c-ares wants it watched for reading
            // or writing.
            int bits = ares_getsock(channel_, handles, ARES_GETSOCK_MAXNUM);
            std::vector<platform::TResolverSocket> sockets;
            for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
                bool read = ARES_GETSOCK_READABLE(bits, i);
                bool write = ARES_GETSOCK_WRITABLE(bits, i);
                if (read || write) {
                    sockets.push_back({handles[i], read, write});
                }
            }
            timeval wait{};
            // One second is the wait when c-ares reports no pending time-out.
            std::chrono::milliseconds waitMs(1000);
            if (ares_timeout(channel_, nullptr, &wait) != nullptr) {
                // Microseconds are rounded up so a short remainder does not become a zero wait: 1
                // s and 200 µs gives 1001 ms.
                waitMs = std::chrono::milliseconds(wait.tv_sec * 1000 + (wait.tv_usec + 999) / 1000);
            }
            if (!platform::WaitForResolverSockets(sockets, waitMs)) {
                // No socket became ready: processing with no sockets lets c-ares act on expired
                // time-outs, resending or failing the query, which sets Done through the callback.
                ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
                continue;
            }
            for (const platform::TResolverSocket& socket : sockets) {
                if (socket.Readable || socket.Writable) {
                    ares_process_fd(channel_, socket.Readable ? socket.Handle : ARES_SOCKET_BAD,
                                    socket.Writable ? socket.Handle : ARES_SOCKET_BAD);
                }
            }
        }
    } catch (...) {
        // The callback must not outlive the answer it writes to.
        ares_cancel(channel_);
        throw;
    }
    return answer;
}

std::vector<TDnsLookup::TMailExchanger> TDnsLookup::MailExchangers(const std::string& domain) {
    TAnswer answer = Query(domain, kTypeMailExchanger);
    if (IsMissingRecord(answer.Status)) {
        return {};
    }
    if (answer.Status != ARES_SUCCESS) {
        throw Exception(ares_strerror(answer.Status));
    }
    ares_mx_reply* replies = nullptr;
    int status = ares_parse_mx_reply(answer.Bytes.data(), static_cast<int>(answer.Bytes.size()), &replies);
    if (IsMissingRecord(status)) {
        return {};
    }
    if (status != ARES_SUCCESS) {
        throw Exception(ares_strerror(status));
    }
    std::vector<TMailExchanger> exchangers;
    for (const ares_mx_reply* reply = replies; reply != nullptr; reply = reply->next) {
        // A null MX (the root name) says the domain takes no mail.
        if (reply->host != nullptr && reply->host[0] != '\0' && std::string_view(reply->host) != ".") {
            exchangers.push_back({reply->priority, reply->host});
        }
    }
    // The reply list is freed once the wanted entries are copied out.
    ares_free_data(replies);
    // Stable, so hosts with equal preference keep the server's order: preferences 10, 5, 10 become
    // 5, then both 10s as received.
    std::stable_sort(
        exchangers.begin(), exchangers.end(),
        [](const TMailExchanger& a, const TMailExchanger& b) { return a.Preference < b.Preference; });
    return exchangers;
}

std::vector<std::string> TDnsLookup::Addresses(const std::string& host) {
    TAnswer answer = Query(host, kTypeAddress);
    if (IsMissingRecord(answer.Status)) {
        return {};
    }
    if (answer.Status != ARES_SUCCESS) {
        throw Exception(ares_strerror(answer.Status));
    }
    constexpr int kMaxAddresses = 64;
    ares_addrttl found[kMaxAddresses];
    // Goes in as the array's capacity and comes back as the number of addresses parsed.
    int count = kMaxAddresses;
    int status = ares_parse_a_reply(answer.Bytes.data(), static_cast<int>(answer.Bytes.size()), nullptr,
                                    found, &count);
    if (IsMissingRecord(status)) {
        return {};
    }
    if (status != ARES_SUCCESS) {
        throw Exception(ares_strerror(status));
    }
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i) {
        // Sixteen bytes hold the longest dotted IPv4 address, fifteen characters, plus its
        // terminator.
        char text[16] = {};
        if (ares_inet_ntop(AF_INET, &found[i].ipaddr, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    return addresses;
}

} // namespace vistrel
