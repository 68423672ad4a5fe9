/*
 * Turns the lists that a directory file's reading leaves behind into plain values, so fuzz checks
 * can compare two readings with one ==. ContentOf copies a list's name and channel name/link
 * pairs, and a country's icon as well. ContentsOf does the same for each list of a vector, in
 * order.
 */
#pragma once

#include "core/ChannelList.h"
#include "core/Country.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vistrel::fuzz {

// Everything a reading leaves in one list, comparable as a whole.
struct ListContent {
    std::string name;
    bool hasIcon = false;
    std::string iconData;
    std::vector<std::pair<std::string, std::string>> channels;

    bool operator==(const ListContent&) const = default;
};

// A plain list leaves hasIcon false and iconData empty.
inline ListContent ContentOf(const TChannelList& list) {
    ListContent content;
    content.name = list.Name();
    for (int i = 0; i < list.Count(); ++i) {
        content.channels.emplace_back(list.Items(i).Name(), list.Items(i).Link());
    }
    return content;
}

inline ListContent ContentOf(const TCountry& country) {
    // The cast picks the list overload for the name and channels; only the icon fields are added
    // here.
    ListContent content = ContentOf(static_cast<const TChannelList&>(country));
    content.hasIcon = country.HasIcon();
    content.iconData = country.IconData();
    return content;
}

template <typename List>
std::vector<ListContent> ContentsOf(const std::vector<std::unique_ptr<List>>& lists) {
    std::vector<ListContent> contents;
    for (const auto& list : lists) {
        contents.push_back(ContentOf(*list));
    }
    return contents;
}

} // namespace vistrel::fuzz
