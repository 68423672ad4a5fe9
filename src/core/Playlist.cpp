#include "core/Playlist.h"

#include "core/ListIndex.h"

#include <algorithm>

namespace vistrel {

namespace {
// The order of the extras in a record and the bit that says each is present.
enum Field { TvgId, TvgName, Logo, UserAgent, Referrer, Origin, FieldCount };

void AppendLength(std::string& out, std::size_t length) {
    while (length >= 0x80) {
        out += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    out += static_cast<char>(length);
}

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

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}
} // namespace

TPlaylist::TPlaylist(std::string name) : name_(std::move(name)) {}

TPlaylist::~TPlaylist() = default;

TChannelList& TPlaylist::Groups(int index) const {
    CheckListIndex(index, groups_.size(), "playlist \"" + name_ + "\"");
    return *groups_[static_cast<std::size_t>(index)];
}

TChannelList& TPlaylist::GroupNamed(std::string_view name, std::size_t& groupIndex) {
    // Files list most entries of a group one after another, which spares the hash.
    if (lastGroupIndex_ != SIZE_MAX && name == lastGroupName_) {
        groupIndex = lastGroupIndex_;
        return *groups_[groupIndex];
    }
    auto found = groupIndex_.find(name);
    if (found != groupIndex_.end()) {
        groupIndex = found->second;
    } else {
        groups_.push_back(std::make_unique<TChannelList>(std::string(name)));
        groupStates_.emplace_back();
        groupRecords_.emplace_back();
        groupIndex = groups_.size() - 1;
        groupIndex_.emplace(groups_.back()->Name(), groupIndex);
    }
    lastGroupIndex_ = groupIndex;
    lastGroupName_ = groups_[groupIndex]->Name();
    return *groups_[groupIndex];
}

std::uint32_t TPlaylist::KeepRecord(const TPlaylistEntry& entry) {
    const std::string_view fields[FieldCount] = {entry.tvgId,     entry.tvgName,  entry.logo,
                                                 entry.userAgent, entry.referrer, entry.origin};
    auto offset = static_cast<std::uint32_t>(records_.size());
    unsigned present = 0;
    for (int field = 0; field < FieldCount; ++field) {
        if (!fields[field].empty()) {
            present |= 1u << field;
        }
    }
    records_ += static_cast<char>(present);
    for (int field = 0; field < FieldCount; ++field) {
        if (!fields[field].empty()) {
            AppendLength(records_, fields[field].size());
            records_ += fields[field];
        }
    }
    return offset;
}

void TPlaylist::PlaceChannel(std::size_t groupIndex, std::string_view name, std::string_view link,
                             std::uint32_t record) {
    TChannel& channel = groups_[groupIndex]->AddLoaded(name, link);
    auto address = reinterpret_cast<std::uintptr_t>(&channel);
    GroupState& state = groupStates_[groupIndex];
    std::vector<std::uint32_t>& records = groupRecords_[groupIndex];
    if (state.run != SIZE_MAX && address == state.last + sizeof(TChannel)) {
        ++runs_[state.run].count;
    } else {
        runs_.push_back(Run{address, 1, static_cast<std::uint32_t>(groupIndex),
                            static_cast<std::uint32_t>(records.size())});
        state.run = runs_.size() - 1;
    }
    state.last = address;
    state.lastEntry = entryCount_;
    records.push_back(record);
}

void TPlaylist::AddEntry(const TPlaylistEntry& entry) {
    std::uint32_t record = KeepRecord(entry);
    ++entryCount_;
    bool placed = false;
    std::string_view groups = entry.groups;
    while (!groups.empty()) {
        std::size_t separator = groups.find(';');
        std::string_view group = TrimSpaces(groups.substr(0, separator));
        groups = separator == std::string_view::npos ? std::string_view() : groups.substr(separator + 1);
        if (group.empty()) {
            continue;
        }
        std::size_t groupIndex = 0;
        GroupNamed(group, groupIndex);
        // "News;News" puts the entry into News once.
        if (groupStates_[groupIndex].lastEntry == entryCount_) {
            continue;
        }
        PlaceChannel(groupIndex, entry.name, entry.link, record);
        placed = true;
    }
    // No group, or only separators and spaces.
    if (!placed) {
        std::size_t groupIndex = 0;
        GroupNamed(name_, groupIndex);
        PlaceChannel(groupIndex, entry.name, entry.link, record);
    }
}

void TPlaylist::Finish() {
    std::sort(runs_.begin(), runs_.end(),
              [](const Run& left, const Run& right) { return left.start < right.start; });
    runs_.shrink_to_fit();
    records_.shrink_to_fit();
    for (std::vector<std::uint32_t>& records : groupRecords_) {
        records.shrink_to_fit();
    }
    // Only the building needs these.
    groupIndex_ = {};
    groupStates_ = {};
    lastGroupIndex_ = SIZE_MAX;
}

std::optional<TPlaylistEntryInfo> TPlaylist::InfoOf(const TChannel& channel) const {
    auto address = reinterpret_cast<std::uintptr_t>(&channel);
    auto after = std::upper_bound(runs_.begin(), runs_.end(), address,
                                  [](std::uintptr_t value, const Run& run) { return value < run.start; });
    if (after == runs_.begin()) {
        return std::nullopt;
    }
    const Run& run = *(after - 1);
    std::uintptr_t distance = address - run.start;
    if (distance % sizeof(TChannel) != 0 || distance / sizeof(TChannel) >= run.count) {
        return std::nullopt;
    }
    std::size_t position = run.firstInGroup + distance / sizeof(TChannel);
    const std::vector<std::uint32_t>& records = groupRecords_[run.group];
    const TChannelList& group = *groups_[run.group];
    if (position >= records.size() || &group.Items(static_cast<int>(position)) != &channel) {
        return std::nullopt;
    }
    const char* cursor = records_.data() + records[position];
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
