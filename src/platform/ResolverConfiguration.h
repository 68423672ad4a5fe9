#pragma once

#include <string>
#include <vector>

namespace vistrel::platform {

// Where the system keeps its resolver configuration (/etc/resolv.conf).
std::string ResolverConfigurationPath();

// The addresses of the "nameserver" lines of a resolver configuration file, as written and in file
// order, of any address family; empty when the file cannot be read.
std::vector<std::string> ReadResolverNameServers(const std::string& path);

// This machine's host name, as the resolver knows it; empty when it cannot be read.
std::string LocalHostName();

} // namespace vistrel::platform
