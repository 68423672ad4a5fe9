#pragma once

#include "core/Category.h"
#include "core/ChannelList.h"
#include "core/Country.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The directory's two read-only files, beside the program.
inline constexpr const char* kCountriesFileName = "countries.xml";
inline constexpr const char* kCategoriesFileName = "categories.xml";

// Readers and writer of the directory's four XML files. A reader appends what the file describes;
// a file that cannot be opened or is not well-formed XML adds nothing and gives false.

// countries.xml: one child of the root per country (attribute "name", optional "icon" with Base64
// "data"), whose children named exactly "channel" are its channels. Countries stay in file order.
bool ReadCountriesFile(const std::string& path, std::vector<std::unique_ptr<TCountry>>& countries);

// categories.xml: one child of the root per category (attribute "name"); every child of a category
// is a channel.
bool ReadCategoriesFile(const std::string& path, std::vector<std::unique_ptr<TCategory>>& categories);

// custom.xml and favorites.xml: every child of the root is a channel.
bool ReadChannelsFile(const std::string& path, TChannelList& channels);

// The same three readings of a file's bytes already in memory, always through the XML parser's
// document tree (the files above are read by a quicker scan where it can): what that scan must
// agree with.
bool ParseCountriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCountry>>& countries);
bool ParseCategoriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCategory>>& categories);
bool ParseChannelsFile(std::string_view bytes, TChannelList& channels);

// Ascending by name, A-Z and a-z alike; not stable.
void SortCountries(std::vector<std::unique_ptr<TCountry>>& countries);

// The exact bytes of custom.xml or favorites.xml for the list.
std::string FormatChannelsFile(const TChannelList& channels);

// Replaces the file atomically: on failure the old file stays whole and false is returned.
bool WriteChannelsFile(const std::string& path, const TChannelList& channels);

// Copies a user's file that could not be read to "<path>.unreadable-<stamp>" beside it, with "-2",
// "-3"... added when that name is taken, so an earlier kept copy is never replaced. True when its
// bytes are safe: copied, or no longer there to be lost.
bool KeepUnreadableFile(const std::string& path, const std::string& stamp);

} // namespace vistrel
