#include "platform/ResolverConfiguration.h"

#include <fstream>
#include <limits.h>
#include <string_view>
#include <unistd.h>

namespace vistrel::platform {

std::string ResolverConfigurationPath() {
    return "/etc/resolv.conf";
}

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a line the way the C library's resolver does: the keyword starts the line and is followed
// by a blank; the value ends at the first blank or comment sign.
std::string NameServerOf(std::string_view line) {
    constexpr std::string_view keyword = "nameserver";
    if (line.substr(0, keyword.size()) != keyword || line.size() == keyword.size() ||
        !IsBlank(line[keyword.size()])) {
        return {};
    }
    size_t begin = keyword.size();
    while (begin < line.size() && IsBlank(line[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '#' && line[end] != ';' &&
           line[end] != '\r') {
        ++end;
    }
    return std::string(line.substr(begin, end - begin));
}
} // namespace

std::vector<std::string> ReadResolverNameServers(const std::string& path) {
    std::vector<std::string> servers;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (std::string server = NameServerOf(line); !server.empty()) {
            servers.push_back(std::move(server));
        }
    }
    return servers;
}

std::string LocalHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

} // namespace vistrel::platform
