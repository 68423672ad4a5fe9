#include "core/DirectoryFiles.h"

#include "core/Base64.h"
#include "core/DirectoryScanner.h"
#include "core/TextCompare.h"
#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace vistrel {

namespace {
bool IsElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

size_t CountElements(pugi::xml_node parent) {
    size_t count = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        count += IsElement(child) ? 1 : 0;
    }
    return count;
}

// Whether a zero-terminated element name is the four-letter lower-case `expected` in any letter
// case. Tested for every child of every channel, so it is done in place: OR-ing 0x20 folds a
// letter's capital onto it and turns the terminating zero into a space, which ends the test before
// reading past it.
bool IsFourLetterName(const char* elementName, const char (&expected)[5]) {
    return (elementName[0] | 0x20) == expected[0] && (elementName[1] | 0x20) == expected[1] &&
           (elementName[2] | 0x20) == expected[2] && (elementName[3] | 0x20) == expected[3] &&
           elementName[4] == '\0';
}

// Compared in place, one byte at a time: a library call per child costs more than the test.
bool IsExactlyChannel(const char* elementName) {
    constexpr char kChannel[] = "channel";
    for (std::size_t i = 0; i < sizeof kChannel; ++i) {
        if (elementName[i] != kChannel[i]) {
            return false;
        }
    }
    return true;
}

// A null node to copy from: pugixml's constructor is a library call, a copy is not.
const pugi::xml_node kNoNode;

// A channel element's first "name" and "link" children, found in one pass; a missing one reads as
// empty text. Only elements carry these names (text nodes have none), so the node type needs no
// test of its own.
void AddChannel(pugi::xml_node element, TChannelList& list) {
    pugi::xml_node name = kNoNode;
    pugi::xml_node link = kNoNode;
    bool nameFound = false;
    bool linkFound = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const char* childName = child.name();
        if (!nameFound && IsFourLetterName(childName, "name")) {
            name = child;
            nameFound = true;
        } else if (!linkFound && IsFourLetterName(childName, "link")) {
            link = child;
            linkFound = true;
        } else {
            continue;
        }
        if (nameFound && linkFound) {
            break;
        }
    }
    std::string joinedName;
    std::string joinedLink;
    list.AddLoaded(ElementTextView(name, joinedName), ElementTextView(link, joinedLink));
}

std::unique_ptr<TCountry> ReadCountry(pugi::xml_node element) {
    std::string name(AttributeNoCase(element, "name"));
    std::unique_ptr<TCountry> country;
    pugi::xml_node icon = FindChildNoCase(element, "icon");
    if (icon && icon.find_child([](pugi::xml_node child) { return IsElement(child); })) {
        country = std::make_unique<TCountry>(std::move(name),
                                             DecodeBase64Lenient(ElementText(FindChildNoCase(icon, "data"))));
    } else {
        country = std::make_unique<TCountry>(std::move(name));
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Only "channel" exactly, letter case included, is a channel here; only elements have
        // names, so the name alone tells.
        if (IsExactlyChannel(child.name())) {
            AddChannel(child, *country);
        }
    }
    return country;
}

void WalkCountries(const pugi::xml_document& document, std::vector<std::unique_ptr<TCountry>>& countries) {
    pugi::xml_node root = document.document_element();
    countries.reserve(countries.size() + CountElements(root));
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (IsElement(element)) {
            countries.push_back(ReadCountry(element));
        }
    }
}

void WalkCategories(const pugi::xml_document& document, std::vector<std::unique_ptr<TCategory>>& categories) {
    pugi::xml_node root = document.document_element();
    categories.reserve(categories.size() + CountElements(root));
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (!IsElement(element)) {
            continue;
        }
        auto category = std::make_unique<TCategory>(std::string(AttributeNoCase(element, "name")));
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (IsElement(child)) {
                AddChannel(child, *category);
            }
        }
        categories.push_back(std::move(category));
    }
}

void WalkChannels(const pugi::xml_document& document, TChannelList& channels) {
    pugi::xml_node root = document.document_element();
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (IsElement(child)) {
            AddChannel(child, channels);
        }
    }
}

// Reads a file with the quick scan where it is sure of the result, otherwise with the parser and
// the walk of its document.
template <typename Result, typename Scan, typename Walk>
bool ReadFile(const std::string& path, Result& result, Scan scan, Walk walk) {
    size_t length = 0;
    XmlBytes bytes = ReadXmlFileBytes(path, length);
    if (!bytes) {
        return false;
    }
    if (scan(std::string_view(bytes.get(), length), result) == ScanResult::Done) {
        return true;
    }
    pugi::xml_document document;
    if (!ParseXmlBytes(std::move(bytes), length, document)) {
        return false;
    }
    walk(document, result);
    return true;
}

// ReadFile for the large directory files: the quick scan reads the file where it lies, without a
// copy. Anything else, a file cut short while it was read among it, goes the way of ReadFile.
template <typename Item, typename Scan, typename Walk>
bool ReadMappedFile(const std::string& path, std::vector<std::unique_ptr<Item>>& result, Scan scan, Walk walk) {
    platform::TMappedFile file;
    if (file.Map(path)) {
        std::vector<std::unique_ptr<Item>> scanned;
        // What the reading has passed leaves the memory; a little behind it, for its look backs.
        constexpr size_t kKeptBehind = size_t{1} << 20;
        const TBytesRead release = [&file](size_t passed) {
            if (passed > kKeptBehind) {
                file.Release(passed - kKeptBehind);
            }
        };
        if (scan(file.Bytes(), scanned, release) == ScanResult::Done && !file.CutShort()) {
            if (result.empty()) {
                result = std::move(scanned);
            } else {
                std::move(scanned.begin(), scanned.end(), std::back_inserter(result));
            }
            return true;
        }
        file.Unmap();
    }
    const auto scanWhole = [&scan](std::string_view bytes, std::vector<std::unique_ptr<Item>>& items) {
        return scan(bytes, items, TBytesRead{});
    };
    return ReadFile(path, result, scanWhole, walk);
}

template <typename Result, typename Walk> bool ParseBytes(std::string_view bytes, Result& result, Walk walk) {
    // The parser works in a buffer from malloc that it takes over; one byte more so that an empty
    // file still has a buffer.
    XmlBytes copy(static_cast<char*>(std::malloc(bytes.size() + 1)));
    if (!copy) {
        throw std::bad_alloc();
    }
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    pugi::xml_document document;
    if (!ParseXmlBytes(std::move(copy), bytes.size(), document)) {
        return false;
    }
    walk(document, result);
    return true;
}
} // namespace

bool ReadCountriesFile(const std::string& path, std::vector<std::unique_ptr<TCountry>>& countries) {
    return ReadMappedFile(path, countries, &ScanCountriesFile, WalkCountries);
}

bool ReadCategoriesFile(const std::string& path, std::vector<std::unique_ptr<TCategory>>& categories) {
    return ReadMappedFile(path, categories, &ScanCategoriesFile, WalkCategories);
}

bool ReadChannelsFile(const std::string& path, TChannelList& channels) {
    return ReadFile(path, channels, ScanChannelsFile, WalkChannels);
}

bool ParseCountriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCountry>>& countries) {
    return ParseBytes(bytes, countries, WalkCountries);
}

bool ParseCategoriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCategory>>& categories) {
    return ParseBytes(bytes, categories, WalkCategories);
}

bool ParseChannelsFile(std::string_view bytes, TChannelList& channels) {
    return ParseBytes(bytes, channels, WalkChannels);
}

void SortCountries(std::vector<std::unique_ptr<TCountry>>& countries) {
    std::sort(countries.begin(), countries.end(),
              [](const std::unique_ptr<TCountry>& left, const std::unique_ptr<TCountry>& right) {
                  return CompareAsciiNoCase(left->Name(), right->Name()) < 0;
              });
}

std::string FormatChannelsFile(const TChannelList& channels) {
    std::string out(kXmlFileStart);
    out += "\n<Channels>";
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannel& channel = channels.Items(i);
        out += "<channel>";
        AppendTextElement(out, "name", channel.Name());
        AppendTextElement(out, "link", channel.Link());
        out += "</channel>";
    }
    out += "</Channels>\n";
    return out;
}

bool WriteChannelsFile(const std::string& path, const TChannelList& channels) {
    return platform::WriteFileAtomically(path, FormatChannelsFile(channels));
}

bool KeepUnreadableFile(const std::string& path, const std::string& stamp) {
    const std::string name = path + ".unreadable-" + stamp;
    for (int number = 1; number <= 1000; ++number) {
        std::error_code error =
            platform::CopyFileNoReplace(path, number == 1 ? name : name + "-" + std::to_string(number));
        if (!error || error == std::errc::no_such_file_or_directory) {
            return true;
        }
        if (error != std::errc::file_exists) {
            return false;
        }
    }
    return false;
}

} // namespace vistrel
