// The splitting of a desktop entry's Exec line, and the browser command made from it: its
// arguments, quoted for the command line and read back, are the same arguments.

#include "FuzzCheck.h"

#include "platform/BrowserCommand.h"
#include "platform/DesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string exec(reinterpret_cast<const char*>(data), size);
    auto arguments = platform::SplitExecLine(exec);
    if (!arguments) {
        return 0;
    }
    FUZZ_CHECK(!arguments->empty());
    // As the browser command writes the arguments after its program.
    std::string line;
    std::vector<std::string> rest(arguments->begin() + 1, arguments->end());
    for (const std::string& argument : rest) {
        line += (line.empty() ? "" : " ") + platform::QuoteCommandArgument(argument);
    }
    FUZZ_CHECK(platform::SplitCommandArguments(line) == rest);
    return 0;
}
