// The reading of a compiled gettext catalogue (.mo) from any bytes, and lookups in what it read.

#include "FuzzCheck.h"

#include "languages/MoCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto catalogue = TMoCatalogue::Parse(bytes);
    if (!catalogue) {
        return 0;
    }
    (void)catalogue->DeclaresUtf8();
    (void)catalogue->MessageCount();
    // Texts taken from the input itself, so that some of them are in the catalogue.
    for (std::size_t length = 0; length <= 16 && length <= size; length += 4) {
        auto found = catalogue->Find(bytes.substr(size - length));
        if (found) {
            FUZZ_CHECK(!found->empty());
        }
    }
    (void)catalogue->Find("Vistrel");
    return 0;
}
