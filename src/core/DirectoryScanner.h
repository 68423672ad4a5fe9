#pragma once

#include "core/Category.h"
#include "core/ChannelList.h"
#include "core/Country.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vistrel {

// A quick one-pass reading of the directory files that builds the lists straight from the bytes,
// without a document tree. It reads only the plain form of XML the directory files are written
// in; for anything else it answers NotSure and appends nothing, and the caller reads the same
// bytes with the full XML parser. Whenever it answers Done, what it appended is exactly what the
// full parser's reading (DirectoryFiles.h) gives for those bytes.
enum class ScanResult { Done, NotSure };

// Told now and then, while a large file is read, how many of its bytes from the start the reading
// has passed; it may still look back at a few of them.
using TBytesRead = std::function<void(size_t passed)>;

// countries.xml: the countries in file order, unsorted.
ScanResult ScanCountriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCountry>>& countries,
                             const TBytesRead& onRead = {});

// categories.xml.
ScanResult ScanCategoriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCategory>>& categories,
                              const TBytesRead& onRead = {});

// custom.xml and favorites.xml: the channels are appended to the list.
ScanResult ScanChannelsFile(std::string_view bytes, TChannelList& channels);

} // namespace vistrel
