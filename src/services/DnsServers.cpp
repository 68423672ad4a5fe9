#include "services/DnsServers.h"

#include "platform/ResolverConfiguration.h"

#include <ares.h>
#include <netinet/in.h>

namespace vistrel {

namespace {
// Only the canonical dotted form: shorthands such as "10.1" or octal-looking "010.0.0.1" are read
// differently by different resolvers.
bool IsIpv4Address(const std::string& text) {
    in_addr address{};
    char canonical[16] = {};
    return ares_inet_pton(AF_INET, text.c_str(), &address) == 1 &&
           ares_inet_ntop(AF_INET, &address, canonical, sizeof canonical) != nullptr && text == canonical;
}
} // namespace

void GetDnsServers(std::vector<std::string>& list, const std::string& resolverConfigurationPath) {
    list.clear();
    for (std::string& server : platform::ReadResolverNameServers(resolverConfigurationPath)) {
        if (IsIpv4Address(server)) {
            list.push_back(std::move(server));
        }
    }
}

void GetDnsServers(std::vector<std::string>& list) {
    GetDnsServers(list, platform::ResolverConfigurationPath());
}

} // namespace vistrel
