#pragma once

// What every start-up measurement in this folder reads: the time since the process began, from
// the kernel's record of its start (so that loading the linked libraries before main() counts),
// and a line of the process's memory figures.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vistrel::bench {

inline double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are counted from its closing ')'.
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            startTicks = std::stoull(field);
        }
    }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The line of /proc/self/status that begins with key ("VmRSS", "VmHWM"), or nothing.
inline std::string MemoryLine(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return line;
        }
    }
    return {};
}

} // namespace vistrel::bench
