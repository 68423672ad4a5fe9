#pragma once

#include <dlfcn.h>
#include <fstream>
#include <string>

namespace vistrel::test {

// Mesa unloads its driver when the display connection closes at exit, before the leak checker
// looks; the blocks the driver's globals still held then look leaked. Keeping whichever driver
// is loaded in memory to the end keeps them reachable.
inline void KeepGraphicsDriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.ends_with("_dri.so")) {
            dlopen(line.substr(path).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
}

} // namespace vistrel::test
