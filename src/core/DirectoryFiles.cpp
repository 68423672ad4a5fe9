#include "core/DirectoryFiles.h"

#include "core/Base64.h"
#include "core/TextCompare.h"
#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstring>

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

// A channel element's first "name" and "link" children, found in one pass; a missing one reads as
// empty text.
void AddChannel(pugi::xml_node element, TChannelList& list) {
    pugi::xml_node name;
    pugi::xml_node link;
    for (pugi::xml_node child = element.first_child(); child && !(name && link);
         child = child.next_sibling()) {
        if (!IsElement(child)) {
            continue;
        }
        const char* childName = child.name();
        if (!name && EqualsAsciiNoCase(childName, "name")) {
            name = child;
        } else if (!link && EqualsAsciiNoCase(childName, "link")) {
            link = child;
        }
    }
    list.Add(ElementText(name), ElementText(link));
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
    country->Reserve(CountElements(element));
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Only "channel" exactly, letter case included, is a channel here.
        if (IsElement(child) && std::strcmp(child.name(), "channel") == 0) {
            AddChannel(child, *country);
        }
    }
    return country;
}
} // namespace

bool ReadCountriesFile(const std::string& path, std::vector<std::unique_ptr<TCountry>>& countries) {
    pugi::xml_document document;
    if (!LoadXmlFile(path, document)) {
        return false;
    }
    pugi::xml_node root = document.document_element();
    countries.reserve(countries.size() + CountElements(root));
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (IsElement(element)) {
            countries.push_back(ReadCountry(element));
        }
    }
    return true;
}

bool ReadCategoriesFile(const std::string& path, std::vector<std::unique_ptr<TCategory>>& categories) {
    pugi::xml_document document;
    if (!LoadXmlFile(path, document)) {
        return false;
    }
    pugi::xml_node root = document.document_element();
    categories.reserve(categories.size() + CountElements(root));
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (!IsElement(element)) {
            continue;
        }
        auto category = std::make_unique<TCategory>(std::string(AttributeNoCase(element, "name")));
        category->Reserve(CountElements(element));
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (IsElement(child)) {
                AddChannel(child, *category);
            }
        }
        categories.push_back(std::move(category));
    }
    return true;
}

bool ReadChannelsFile(const std::string& path, TChannelList& channels) {
    pugi::xml_document document;
    if (!LoadXmlFile(path, document)) {
        return false;
    }
    pugi::xml_node root = document.document_element();
    channels.Reserve(static_cast<size_t>(channels.Count()) + CountElements(root));
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (IsElement(child)) {
            AddChannel(child, channels);
        }
    }
    return true;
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

} // namespace vistrel
