// The directory files' readings of any bytes, as each kind of file: countries.xml, categories.xml
// and the user's custom.xml and favorites.xml (which share one reader), by the quick scan and
// through the document tree. What a user's file reads as, written by the program and read again,
// is the same.

#include "FuzzCheck.h"
#include "ListContents.h"

#include "core/DirectoryFiles.h"
#include "core/DirectoryScanner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::unique_ptr<TCountry>> scannedCountries;
    ScanCountriesFile(bytes, scannedCountries);
    std::vector<std::unique_ptr<TCountry>> countries;
    if (ParseCountriesFile(bytes, countries)) {
        SortCountries(countries);
        for (const auto& country : countries) {
            // An icon is handed over as bytes; reading them is the icon loader's own concern.
            (void)country->IconData().size();
        }
    }

    std::vector<std::unique_ptr<TCategory>> scannedCategories;
    ScanCategoriesFile(bytes, scannedCategories);
    std::vector<std::unique_ptr<TCategory>> categories;
    ParseCategoriesFile(bytes, categories);

    TChannelList scannedChannels("scanned");
    ScanChannelsFile(bytes, scannedChannels);
    TChannelList channels("custom");
    if (ParseChannelsFile(bytes, channels)) {
        const std::string written = FormatChannelsFile(channels);
        TChannelList reread("custom");
        FUZZ_CHECK(ParseChannelsFile(written, reread));
        FUZZ_CHECK(fuzz::ContentOf(reread) == fuzz::ContentOf(channels));
        TChannelList rescanned("custom");
        FUZZ_CHECK(ScanChannelsFile(written, rescanned) == ScanResult::Done);
        FUZZ_CHECK(fuzz::ContentOf(rescanned) == fuzz::ContentOf(channels));
    }
    return 0;
}
