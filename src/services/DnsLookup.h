#pragma once

#include <chrono>
#include <string>
#include <vector>

struct ares_channeldata;

namespace vistrel {

// Asks one DNS server, and no other, for the mail exchangers of a domain and the IPv4 addresses of
// a host. Failures other than a missing record raise vistrel::Exception with the resolver's text.
class TDnsLookup {
public:
    struct TMailExchanger {
        unsigned short Preference = 0;
        std::string Host;
    };

    // server is a dotted IPv4 address; timeout bounds each query, retries included.
    TDnsLookup(const std::string& server, unsigned short port, std::chrono::milliseconds timeout);
    ~TDnsLookup();
    TDnsLookup(const TDnsLookup&) = delete;
    TDnsLookup& operator=(const TDnsLookup&) = delete;

    // The domain's exchangers, most preferred first (equal preferences in answer order); empty when
    // the domain has no MX record or does not exist.
    std::vector<TMailExchanger> MailExchangers(const std::string& domain);

    // The host's IPv4 addresses as dotted texts, in answer order; empty when it has none.
    std::vector<std::string> Addresses(const std::string& host);

private:
    struct TAnswer;
    TAnswer Query(const std::string& name, int type);

    ares_channeldata* channel_ = nullptr;
};

} // namespace vistrel
