// Wherever the quick scan of a directory file answers Done, what it read equals exactly what the
// reading through the document tree gives; where it is not sure, it appends nothing.

#include "FuzzCheck.h"
#include "ListContents.h"

#include "core/DirectoryFiles.h"
#include "core/DirectoryScanner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vistrel;

namespace {
// Every reading appends to a list that already holds an entry, so that appending shows.
template <typename List> std::vector<std::unique_ptr<List>> AlreadyThere() {
    std::vector<std::unique_ptr<List>> lists;
    lists.push_back(std::make_unique<List>("already there"));
    return lists;
}

template <typename List, typename Scan, typename Parse>
void CheckLists(std::string_view bytes, Scan scan, Parse parse) {
    auto scanned = AlreadyThere<List>();
    // The progress a large file reports only grows, and never past the end.
    size_t lastPassed = 0;
    const auto onRead = [&lastPassed, &bytes](size_t passed) {
        FUZZ_CHECK(passed >= lastPassed && passed <= bytes.size());
        lastPassed = passed;
    };
    const bool sure = scan(bytes, scanned, onRead) == ScanResult::Done;
    if (!sure) {
        FUZZ_CHECK(fuzz::ContentsOf(scanned) == fuzz::ContentsOf(AlreadyThere<List>()));
        return;
    }
    auto parsed = AlreadyThere<List>();
    FUZZ_CHECK(parse(bytes, parsed));
    FUZZ_CHECK(fuzz::ContentsOf(scanned) == fuzz::ContentsOf(parsed));
}

void CheckChannels(std::string_view bytes) {
    TChannelList scanned("custom");
    scanned.Add("already there", "http://127.0.0.1/");
    const fuzz::ListContent before = fuzz::ContentOf(scanned);
    if (ScanChannelsFile(bytes, scanned) != ScanResult::Done) {
        FUZZ_CHECK(fuzz::ContentOf(scanned) == before);
        return;
    }
    TChannelList parsed("custom");
    parsed.Add("already there", "http://127.0.0.1/");
    FUZZ_CHECK(ParseChannelsFile(bytes, parsed));
    FUZZ_CHECK(fuzz::ContentOf(scanned) == fuzz::ContentOf(parsed));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLists<TCountry>(bytes, ScanCountriesFile, ParseCountriesFile);
    CheckLists<TCategory>(bytes, ScanCategoriesFile, ParseCategoriesFile);
    CheckChannels(bytes);
    return 0;
}
