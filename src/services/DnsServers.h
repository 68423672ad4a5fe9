#pragma once

#include <string>
#include <vector>

namespace vistrel {

// Clears list and fills it with the system's DNS servers, as dotted IPv4 address texts in the
// order the resolver configuration names them; list stays empty when none can be read.
void GetDnsServers(std::vector<std::string>& list);

// The same, read from the given resolver configuration file.
void GetDnsServers(std::vector<std::string>& list, const std::string& resolverConfigurationPath);

} // namespace vistrel
