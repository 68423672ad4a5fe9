/*
 * Keeps the user's guide sources and the playlist guide addresses already offered, both in memory
 * and in a small XML file. Load replaces both lists with what the file holds. The other calls
 * change memory only, and nothing reaches disk until Save writes the whole file again, so callers
 * save after each change.
 */
#include "presenters/GuideList.h"

#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>

namespace vistrel {

bool IsGuideAddress(const std::string& source) {
    auto startsWith = [&](std::string_view prefix) {
        return source.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), source.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return startsWith("http://") || startsWith("https://");
}

TGuideList::TGuideList(std::string path) : path_(std::move(path)) {}

void TGuideList::Load() {
    // Cleared before reading so that a second Load never mixes old entries with the file's.
    sources_.clear();
    offered_.clear();
    pugi::xml_document document;
    if (!LoadXmlFile(path_, document)) {
        return;
    }
    const pugi::xml_node root = document.child("Guides");
    for (const pugi::xml_node guide : root.children("Guide")) {
        TGuideSource source;
        source.Source = guide.child_value("Source");
        const std::string_view time = guide.child_value("LastUpdate");
        // A time that does not parse leaves LastUpdate at 0, the value a guide that was never read
        // has.
        std::from_chars(time.data(), time.data() + time.size(), source.LastUpdate);
        // Empty and repeated sources are dropped; of repeats, the first in the file is kept.
        if (!source.Source.empty() && !Find(source.Source)) {
            sources_.push_back(std::move(source));
        }
    }
    for (const pugi::xml_node offered : root.children("Offered")) {
        if (*offered.child_value()) {
            offered_.emplace_back(offered.child_value());
        }
    }
}

bool TGuideList::Save() const {
    std::string out(kXmlFileStart);
    out += "\n<Guides>\n";
    for (const TGuideSource& source : sources_) {
        out += "<Guide>";
        AppendTextElement(out, "Source", source.Source);
        AppendTextElement(out, "LastUpdate", std::to_string(source.LastUpdate));
        out += "</Guide>\n";
    }
    for (const std::string& address : offered_) {
        AppendTextElement(out, "Offered", address);
        out += "\n";
    }
    out += "</Guides>\n";
    return platform::WriteFileAtomically(path_, out);
}

// The pointer points into sources_ and is no longer valid once Add or Remove change the vector.
const TGuideSource* TGuideList::Find(const std::string& source) const {
    const auto found = std::find_if(sources_.begin(), sources_.end(),
                                    [&](const TGuideSource& item) { return item.Source == source; });
    return found == sources_.end() ? nullptr : &*found;
}

bool TGuideList::Add(const std::string& source) {
    if (Find(source)) {
        return false;
    }
    // A new source starts at LastUpdate 0, which marks it as never read.
    sources_.push_back({source, 0});
    return true;
}

void TGuideList::Remove(const std::string& source) {
    std::erase_if(sources_, [&](const TGuideSource& item) { return item.Source == source; });
}

void TGuideList::SetLastUpdate(const std::string& source, std::int64_t time) {
    for (TGuideSource& item : sources_) {
        if (item.Source == source) {
            item.LastUpdate = time;
        }
    }
}

bool TGuideList::WasOffered(const std::string& address) const {
    return std::find(offered_.begin(), offered_.end(), address) != offered_.end();
}

void TGuideList::SetOffered(const std::string& address) {
    if (!WasOffered(address)) {
        offered_.push_back(address);
    }
}

} // namespace vistrel
