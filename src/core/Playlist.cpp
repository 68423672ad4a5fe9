/*
 * Builds a playlist's channel groups from entries added one at a time, and maps a channel back to
 * its entry's extras. AddEntry packs an entry's texts into one record in texts_. It then adds a
 * channel borrowing the record's name and link to each group the entry names, finding the groups
 * through a hash table of group names. Channels of a group that lie next to each other in memory
 * are kept as runs of addresses, which Finish sorts and InfoOf searches.
 */
#include "core/Playlist.h"

#include "core/ListIndex.h"
#include "core/M3uReader.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

namespace {
// The order of the extras in a record and the bit that says each is present.
enum Field { TvgId, TvgName, Logo, UserAgent, Referrer, Origin, FieldCount };

// Bytes WriteLength uses for a length, seven bits each: 127 takes 1, 128 takes 2, 16384 takes 3.
std::size_t LengthSize(std::size_t length) {
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

// Low seven bits first, with the high bit set on all bytes but the last: 300 becomes 0xAC 0x02.
char* WriteLength(char* out, std::size_t length) {
    while (length >= 0x80) {
        *out++ = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return out;
}

// Undoes WriteLength and moves the cursor past it: 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
std::size_t ReadLength(const char*& cursor) {
    std::size_t length = 0;
    int shift = 0;
    for (;;) {
        auto byte = static_cast<unsigned char>(*cursor++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return length;
        }
        shift += 7;
    }
}

// An empty view may have a null data pointer, which memcpy must not get.
char* Copy(char* out, std::string_view text) {
    if (!text.empty()) {
        std::memcpy(out, text.data(), text.size());
    }
    return out + text.size();
}

// A hash of a group's name, a word at a time: names are short, and the table compares the whole
// name after the hash anyway.
std::uint64_t HashOf(std::string_view text) {
    // Seeding with the length keeps "a" apart from "a" plus a zero byte, since the tail is
    // zero-padded.
    std::uint64_t hash = (text.size() + 1) * 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
        p += 8;
        left -= 8;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < left; ++i) {
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    hash = (hash ^ tail) * 0x94D049BB133111EBull;
    return hash ^ (hash >> 29);
}

// Linear probing over a power-of-two table; a slot holds the group index plus one, so zero means
// empty. AddGroup keeps the table at least half empty, so the probe always ends.
void PutGroupSlot(std::vector<std::uint32_t>& slots, std::uint64_t hash, std::size_t groupIndex) {
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    slots[slot] = static_cast<std::uint32_t>(groupIndex + 1);
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether what follows a comma in a list of addresses, past spaces and empty places, is the end or
// the next address.
bool EndsOrStartsAnAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == ',')) {
        text.remove_prefix(1);
    }
    const std::string_view scheme = SchemeOf(text);
    // An empty rest means a trailing comma; otherwise a scheme must be followed directly by "://".
    return text.empty() || (!scheme.empty() && text.substr(scheme.size()).starts_with("://"));
}
} // namespace

TPlaylist::TPlaylist(std::string name) : name_(std::move(name)) {}

// Splits only at a comma followed by another address or by the end, so commas inside an address
// stay; pieces are trimmed, empty ones dropped and repeats kept once.
std::vector<std::string> TPlaylist::GuideAddresses() const {
    std::vector<std::string> addresses;
    std::string_view rest = guideAddress_;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        while (comma != std::string_view::npos && !EndsOrStartsAnAddress(rest.substr(comma + 1))) {
            comma = rest.find(',', comma + 1);
        }
        const std::string_view address = TrimSpaces(rest.substr(0, comma));
        if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.emplace_back(address);
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return addresses;
}

TPlaylist::~TPlaylist() = default;

TChannelList& TPlaylist::Groups(int index) const {
    CheckListIndex(index, groups_.size(), "playlist", name_);
    return *groups_[static_cast<std::size_t>(index)];
}

void TPlaylist::ExpectTextSize(std::size_t bytes) {
    // The texts are shorter than their lines, save for a few relative addresses made whole or
    // invalid bytes replaced, which further blocks then take. Texts already kept stay where they are.
    if (entryCount_ == 0) {
        texts_ = TBulkStore(bytes);
    }
}

// Returns the index of the group with exactly this name, adding the group when it is absent.
// Probing from hash & mask stops at the first empty slot, which proves the name absent. An empty
// table skips the loop, where mask would be SIZE_MAX.
std::size_t TPlaylist::GroupNamed(std::string_view name) {
    // Files list most entries of a group one after another, which spares the hash.
    if (lastGroupIndex_ != SIZE_MAX && name == groups_[lastGroupIndex_]->Name()) {
        return lastGroupIndex_;
    }
    const std::uint64_t hash = HashOf(name);
    const std::size_t mask = groupSlots_.size() - 1;
    for (std::size_t slot = groupSlots_.empty() ? 0 : hash & mask; !groupSlots_.empty();
         slot = (slot + 1) & mask) {
        std::uint32_t held = groupSlots_[slot];
        if (held == 0) {
            break;
        }
        std::size_t groupIndex = held - 1;
        if (groupHashes_[groupIndex] == hash && groups_[groupIndex]->Name() == name) {
            lastGroupIndex_ = groupIndex;
            return groupIndex;
        }
    }
    lastGroupIndex_ = AddGroup(name, hash);
    return lastGroupIndex_;
}

// Doubles the slot table, starting at 64 slots with the first group, before it would be over half
// full, and re-places the earlier groups: the 33rd group makes 128 slots.
std::size_t TPlaylist::AddGroup(std::string_view name, std::uint64_t hash) {
    groups_.push_back(std::make_unique<TChannelList>(std::string(name)));
    groupStates_.emplace_back();
    groupHashes_.push_back(hash);
    const std::size_t count = groups_.size();
    // At most half the slots taken keeps the probing short.
    if (count * 2 > groupSlots_.size()) {
        groupSlots_.assign(std::max<std::size_t>(64, groupSlots_.size() * 2), 0);
        for (std::size_t groupIndex = 0; groupIndex + 1 < count; ++groupIndex) {
            PutGroupSlot(groupSlots_, groupHashes_[groupIndex], groupIndex);
        }
    }
    PutGroupSlot(groupSlots_, hash, count - 1);
    return count - 1;
}

// A channel lying exactly one TChannel past the group's previous one extends that group's run. Any
// gap starts a new run recording its address, group and position in the group, which InfoOf needs.
void TPlaylist::PlaceChannel(std::size_t groupIndex, std::string_view name, std::string_view link) {
    TChannelList& group = *groups_[groupIndex];
    TChannel& channel = group.AddBorrowed(name, link);
    auto address = reinterpret_cast<std::uintptr_t>(&channel);
    TGroupState& state = groupStates_[groupIndex];
    if (state.run != SIZE_MAX && address == state.last + sizeof(TChannel)) {
        ++runs_[state.run].count;
    } else {
        runs_.push_back(TRun{address, 1, static_cast<std::uint32_t>(groupIndex),
                             static_cast<std::uint32_t>(group.Count() - 1)});
        state.run = runs_.size() - 1;
    }
    state.last = address;
    state.lastEntry = entryCount_;
}

// A record is the name unless it equals the link, then the link, a byte with one bit per present
// extra, then each extra as length and bytes: name "A", an 8-byte link and a 5-byte logo take 1 +
// 8 + 1 + 1 + 5 = 16.
void TPlaylist::AddEntry(const TPlaylistEntry& entry) {
    const std::string_view fields[FieldCount] = {entry.tvgId,     entry.tvgName,  entry.logo,
                                                 entry.userAgent, entry.referrer, entry.origin};
    // An entry named after its address keeps the text once.
    const bool nameIsLink = entry.name == entry.link;
    unsigned present = 0;
    std::size_t size = (nameIsLink ? 0 : entry.name.size()) + entry.link.size() + 1;
    for (int field = 0; field < FieldCount; ++field) {
        if (!fields[field].empty()) {
            present |= 1u << field;
            size += LengthSize(fields[field].size()) + fields[field].size();
        }
    }
    char* out = texts_.Take(size);
    std::string_view name;
    if (!nameIsLink) {
        name = std::string_view(out, entry.name.size());
        out = Copy(out, entry.name);
    }
    std::string_view link(out, entry.link.size());
    out = Copy(out, entry.link);
    if (nameIsLink) {
        name = link;
    }
    // The extras follow the link, where InfoOf finds them.
    *out++ = static_cast<char>(present);
    for (int field = 0; field < FieldCount; ++field) {
        if (!fields[field].empty()) {
            out = WriteLength(out, fields[field].size());
            char* text = out;
            out = Copy(out, fields[field]);
            if (field >= UserAgent) {
                // A control character would end the request's header early or corrupt it.
                std::replace_if(
                    text, out, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
            }
        }
    }

    // Counted before placing, so a group whose lastEntry equals entryCount_ already holds this
    // entry.
    ++entryCount_;
    bool placed = false;
    std::string_view groups = entry.groups;
    while (!groups.empty()) {
        // Split at semicolons and trimmed: " News ; ;Sport" gives News and Sport.
        std::size_t separator = groups.find(';');
        std::string_view group = TrimSpaces(groups.substr(0, separator));
        groups = separator == std::string_view::npos ? std::string_view() : groups.substr(separator + 1);
        if (group.empty()) {
            continue;
        }
        std::size_t groupIndex = GroupNamed(group);
        // "News;News" puts the entry into News once.
        if (groupStates_[groupIndex].lastEntry == entryCount_) {
            continue;
        }
        PlaceChannel(groupIndex, name, link);
        placed = true;
    }
    // No group, or only separators and spaces.
    if (!placed) {
        PlaceChannel(GroupNamed(name_), name, link);
    }
}

// Sorts the runs by start for InfoOf's binary search, and drops the hash table, hashes and group
// states that only adding uses.
void TPlaylist::Finish() {
    std::sort(runs_.begin(), runs_.end(),
              [](const TRun& left, const TRun& right) { return left.start < right.start; });
    runs_.shrink_to_fit();
    texts_.Finish();
    groupSlots_ = {};
    groupHashes_ = {};
    groupStates_ = {};
    lastGroupIndex_ = SIZE_MAX;
}

// Takes the last run starting at or before the channel and requires a whole number of TChannel
// past its start, within its count. It then confirms the position against the group's item: with
// firstInGroup 10, two places past the start is item 12.
std::optional<TPlaylistEntryInfo> TPlaylist::InfoOf(const TChannel& channel) const {
    auto address = reinterpret_cast<std::uintptr_t>(&channel);
    auto after = std::upper_bound(runs_.begin(), runs_.end(), address,
                                  [](std::uintptr_t value, const TRun& run) { return value < run.start; });
    if (after == runs_.begin()) {
        return std::nullopt;
    }
    const TRun& run = *(after - 1);
    std::uintptr_t distance = address - run.start;
    if (distance % sizeof(TChannel) != 0 || distance / sizeof(TChannel) >= run.count) {
        return std::nullopt;
    }
    const TChannelList& group = *groups_[run.group];
    std::size_t position = run.firstInGroup + distance / sizeof(TChannel);
    if (position >= static_cast<std::size_t>(group.Count()) ||
        &group.Items(static_cast<int>(position)) != &channel) {
        return std::nullopt;
    }
    // AddEntry put the presence byte right after the link's last character; the extras follow it
    // in Field order.
    const char* cursor = channel.Link().data() + channel.Link().size();
    auto present = static_cast<unsigned char>(*cursor++);
    std::string_view fields[FieldCount];
    for (int field = 0; field < FieldCount; ++field) {
        if (present & (1u << field)) {
            std::size_t length = ReadLength(cursor);
            fields[field] = std::string_view(cursor, length);
            cursor += length;
        }
    }
    TPlaylistEntryInfo info;
    info.tvgId = fields[TvgId];
    info.tvgName = fields[TvgName];
    info.logo = fields[Logo];
    info.headers.userAgent = fields[UserAgent];
    info.headers.referrer = fields[Referrer];
    info.headers.origin = fields[Origin];
    return info;
}

} // namespace vistrel
