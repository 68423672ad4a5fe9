#pragma once

#include "core/Playlist.h"
#include "core/PlaylistStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The playlists the user has opened, each kept in the store. Main thread only.
class TPlaylistLibrary {
public:
    explicit TPlaylistLibrary(TPlaylistStore& store);
    ~TPlaylistLibrary();
    TPlaylistLibrary(const TPlaylistLibrary&) = delete;
    TPlaylistLibrary& operator=(const TPlaylistLibrary&) = delete;

    // Reads every stored copy, in the store's order; a copy that no longer reads as a playlist is
    // skipped and left where it is. Raises OnChanged once when anything was read.
    void LoadStored();

    int Count() const { return static_cast<int>(items_.size()); }
    // Both throw std::out_of_range for an index outside 0 to Count() - 1.
    TPlaylist& Items(int index) const;
    const TStoredPlaylist& StoredOf(int index) const;
    // The open playlist from that source; -1 when none.
    int IndexOfSource(const std::string& source) const;

    // Stores the bytes and adds the playlist. A source that is already open is replaced in place
    // instead, keeping its position and its stored id. When the store fails, it throws and
    // nothing changes.
    // `fetchedFrom` is where a downloaded playlist's bytes came from when redirects led away from
    // its source (see TStoredPlaylist).
    // The copy is the playlist's bytes, or those bytes staged ahead in CopyFolder().
    TPlaylist& Add(std::unique_ptr<TPlaylist> playlist, const std::string& source, TPlaylistCopy copy,
                   std::int64_t fetchedAt, const std::string& fetchedFrom = {});
    void Replace(int index, std::unique_ptr<TPlaylist> playlist, TPlaylistCopy copy, std::int64_t fetchedAt,
                 const std::string& fetchedFrom = {});
    void Remove(int index);
    // Where copies are staged for Add and Replace.
    std::string CopyFolder() const { return store_.CopyFolder(); }

    // The extras of a channel of any open playlist; nullopt for other channels.
    std::optional<TPlaylistEntryInfo> InfoOf(const TChannel& channel) const;
    // The headers of the first channel with exactly this link, playlists and their groups taken in
    // order (a favourite made from a playlist channel keeps only the link); nullopt when none has it.
    std::optional<TStreamHeaders> HeadersForLink(std::string_view link) const;

    // Raised after Add, Replace, Remove and a LoadStored that read something.
    std::function<void()> OnChanged;

private:
    struct TItem {
        TStoredPlaylist stored;
        std::unique_ptr<TPlaylist> playlist;
    };
    void Changed();

    TPlaylistStore& store_;
    std::vector<TItem> items_;
};

// The address relative entries of a playlist resolve against: its source (or where it was
// downloaded from) when that is an http or https address, otherwise nothing.
std::string BaseAddressOf(const std::string& source);
std::string BaseAddressOf(const TStoredPlaylist& stored);

} // namespace vistrel
