#pragma once

#include "core/BulkStore.h"
#include "core/Channel.h"
#include "core/ChannelList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// Headers that one stream of a playlist must be asked for with; empty texts are not sent. A
// playlist's headers hold no control characters (they become spaces).
struct TStreamHeaders {
    std::string userAgent;
    std::string referrer;
    std::string origin;

    bool Empty() const { return userAgent.empty() && referrer.empty() && origin.empty(); }
    bool operator==(const TStreamHeaders&) const = default;
};

// The extras of one playlist entry beyond its name and link. The views stay valid for as long as
// the playlist exists.
struct TPlaylistEntryInfo {
    std::string_view tvgId;
    std::string_view tvgName;
    std::string_view logo;
    TStreamHeaders headers;
};

// One entry as the reader hands it over; every view need only live for the call.
struct TPlaylistEntry {
    std::string_view name;
    std::string_view link;
    // The entry's groups separated by ';'; empty parts are dropped, and an entry with none goes
    // into the group named after the playlist.
    std::string_view groups;
    std::string_view tvgId;
    std::string_view tvgName;
    std::string_view logo;
    std::string_view userAgent;
    std::string_view referrer;
    std::string_view origin;
};

// A playlist that was read: its channels in groups, in the order of their first appearance, each
// group keeping the file's order. The playlist owns the groups and their channels; the groups are
// read-only for everyone else, so that the extras of each channel can be found from its address.
class TPlaylist {
public:
    explicit TPlaylist(std::string name);
    ~TPlaylist();
    TPlaylist(const TPlaylist&) = delete;
    TPlaylist& operator=(const TPlaylist&) = delete;

    const std::string& Name() const { return name_; }
    // url-tvg or x-tvg-url of the #EXTM3U line; empty when it gives none.
    const std::string& GuideAddress() const { return guideAddress_; }
    // The guides that attribute names: many lists name several, separated by commas. A comma
    // parts two addresses only where the next begins with a scheme, so that one inside an address
    // (in its query, say) stays. Each once, in order, without spaces around.
    std::vector<std::string> GuideAddresses() const;

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    // Throws std::out_of_range when the index is outside 0 to GroupCount() - 1.
    TChannelList& Groups(int index) const;
    // Entries read; an entry in two groups counts once.
    int EntryCount() const { return entryCount_; }
    // Entries left out because their address is of a kind the player is not given.
    int SkippedCount() const { return skippedCount_; }

    // The extras of one of this playlist's channels; nullopt for any other channel.
    std::optional<TPlaylistEntryInfo> InfoOf(const TChannel& channel) const;

    // Building, for the reader. The expected size (the file's) sets how much text storage is
    // taken first; it counts only before the first entry.
    void ExpectTextSize(std::size_t bytes);
    void SetGuideAddress(std::string address) { guideAddress_ = std::move(address); }
    void AddEntry(const TPlaylistEntry& entry);
    void CountSkipped() { ++skippedCount_; }
    // Ends the building: prepares the look-up of channels and drops what only the building needs.
    void Finish();

private:
    // Channels of one group that lie next to each other in the group's block storage, in the
    // order they were added.
    struct TRun {
        std::uintptr_t start;
        std::uint32_t count;
        std::uint32_t group;
        std::uint32_t firstInGroup;
    };
    struct TGroupState {
        std::size_t run = SIZE_MAX;
        std::uintptr_t last = 0;
        int lastEntry = -1;
    };

    std::size_t GroupNamed(std::string_view name);
    std::size_t AddGroup(std::string_view name, std::uint64_t hash);
    void PlaceChannel(std::size_t groupIndex, std::string_view name, std::string_view link);

    std::string name_;
    std::string guideAddress_;
    std::vector<std::unique_ptr<TChannelList>> groups_;
    int entryCount_ = 0;
    int skippedCount_ = 0;
    // The texts of every entry, back to back in blocks that never move: its name, its link, then
    // its extras (a byte saying which are present, then each with its length before it). The
    // groups' channels view them; a channel in two groups views the same texts.
    TBulkStore texts_{0};
    // Sorted by start once built: finds a channel's group and position from its address.
    std::vector<TRun> runs_;
    // For the building only.
    std::vector<TGroupState> groupStates_;
    // Groups by the hash of their names, open addressing: a slot holds a group's index plus one, or
    // nothing.
    std::vector<std::uint32_t> groupSlots_;
    std::vector<std::uint64_t> groupHashes_;
    std::size_t lastGroupIndex_ = SIZE_MAX;
};

} // namespace vistrel
