#pragma once

#include "support/LoopbackServer.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test {

// A DNS server on 127.0.0.1 (UDP, a free port) that answers MX and A queries from a table, for as
// long as the object lives. A name with no record of the asked type gets an empty answer; a name
// with no record at all gets "no such name".
class LocalDnsServer {
public:
    struct Query {
        std::string Name;
        int Type = 0;
    };
    static constexpr int kTypeA = 1;
    static constexpr int kTypeMx = 15;
    static constexpr int kServerFailure = 2;

    LocalDnsServer();
    ~LocalDnsServer();
    LocalDnsServer(const LocalDnsServer&) = delete;
    LocalDnsServer& operator=(const LocalDnsServer&) = delete;

    unsigned short Port() const { return server_.Port(); }

    void AddMailExchanger(const std::string& domain, unsigned short preference, const std::string& host);
    void AddAddress(const std::string& host, const std::string& ipv4);
    // Every query for name is answered with this response code and nothing else.
    void SetResponseCode(const std::string& name, int code);
    // Queries are recorded but never answered.
    void SetSilent(bool silent);

    std::vector<Query> Queries() const;

private:
    struct Exchanger {
        unsigned short Preference;
        std::string Host;
    };

    void Serve();
    std::string Answer(const std::string& request);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Exchanger>> exchangers_;
    std::map<std::string, std::vector<std::string>> addresses_;
    std::map<std::string, int> responseCodes_;
    bool silent_ = false;
    std::vector<Query> queries_;

    // Last, so that its thread starts when the rest is ready.
    LoopbackServer server_;
};

} // namespace vistrel::test
