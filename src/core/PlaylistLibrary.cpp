/*
 * Keeps the opened playlists in memory, each paired with its record in the store, and keeps the
 * two in step. Add, Replace and Remove call the store first and change the in-memory list only
 * after it succeeds, so a store failure throws with nothing changed. LoadStored reads each stored
 * copy through a file mapping, reads it again the usual way when the mapping was cut short, and
 * skips sources that are already open. Look-ups by channel or by link walk the playlists in order
 * and return the first match. Every change ends in Changed, which calls OnChanged when it is set.
 */
#include "core/PlaylistLibrary.h"

#include "core/ListIndex.h"
#include "core/M3uReader.h"
#include "platform/MappedFile.h"

#include <stdexcept>
#include <system_error>

namespace vistrel {

std::string BaseAddressOf(const std::string& source) {
    std::string_view text = source;
    auto startsWithNoCase = [&text](std::string_view prefix) {
        if (text.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://") ? source : std::string();
}

std::string BaseAddressOf(const TStoredPlaylist& stored) {
    // Only a playlist from an address was downloaded; the index may have been edited by hand.
    if (BaseAddressOf(stored.source).empty()) {
        return {};
    }
    std::string fetchedFrom = BaseAddressOf(stored.fetchedFrom);
    return fetchedFrom.empty() ? stored.source : fetchedFrom;
}

namespace {

// The copy is read where it lies, from a map of the file, which takes no copy of its bytes and far
// fewer fresh pages of memory; a copy cut short while it was read is read again the usual way.
std::unique_ptr<TPlaylist> ReadStoredCopy(const TPlaylistStore& store, const TStoredPlaylist& stored) {
    platform::TMappedFile mapped;
    if (store.MapCopy(stored, mapped)) {
        try {
            std::unique_ptr<TPlaylist> playlist = ReadM3u(mapped.Bytes(), stored.name, BaseAddressOf(stored));
            // The playlist read from a map that was cut short is dropped, and the copy is read
            // again below.
            if (!mapped.CutShort()) {
                return playlist;
            }
        } catch (const EPlaylistFormat&) {
            // A format error on a whole map is rethrown, because reading again would fail the same
            // way. On a cut-short map the error may come from the missing bytes, so the copy is
            // read again.
            if (!mapped.CutShort()) {
                throw;
            }
        }
    }
    // Also reached when MapCopy fails; ReadCopy then throws std::system_error with the reason.
    return ReadM3u(store.ReadCopy(stored), stored.name, BaseAddressOf(stored));
}

} // namespace

TPlaylistLibrary::TPlaylistLibrary(TPlaylistStore& store) : store_(store) {}

TPlaylistLibrary::~TPlaylistLibrary() = default;

void TPlaylistLibrary::LoadStored() {
    store_.RemoveLeftoverStagedCopies();
    bool read = false;
    for (TStoredPlaylist& stored : store_.List()) {
        // A source listed twice in the index opens once, and the first listing wins.
        if (IndexOfSource(stored.source) >= 0) {
            continue;
        }
        // A copy that cannot be read at all (std::system_error) is skipped as quietly as one that
        // no longer parses, so the remaining copies still load.
        try {
            std::unique_ptr<TPlaylist> playlist = ReadStoredCopy(store_, stored);
            items_.push_back(TItem{std::move(stored), std::move(playlist)});
            read = true;
        } catch (const EPlaylistFormat&) {
            // Left in the store: a later refresh or a newer program may read it.
        } catch (const std::system_error&) {
        }
    }
    // One notice for the whole load, not one for each playlist.
    if (read) {
        Changed();
    }
}

TPlaylist& TPlaylistLibrary::Items(int index) const {
    CheckListIndex(index, items_.size(), "open playlists");
    return *items_[static_cast<std::size_t>(index)].playlist;
}

const TStoredPlaylist& TPlaylistLibrary::StoredOf(int index) const {
    CheckListIndex(index, items_.size(), "open playlists");
    return items_[static_cast<std::size_t>(index)].stored;
}

int TPlaylistLibrary::IndexOfSource(const std::string& source) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].stored.source == source) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TPlaylist& TPlaylistLibrary::Add(std::unique_ptr<TPlaylist> playlist, const std::string& source,
                                 TPlaylistCopy copy, std::int64_t fetchedAt, const std::string& fetchedFrom) {
    if (!playlist) {
        throw std::invalid_argument("no playlist to add");
    }
    // For an open source the store's Replace keeps the old stored name, so the new playlist's
    // Name() is not recorded.
    int open = IndexOfSource(source);
    if (open >= 0) {
        Replace(open, std::move(playlist), std::move(copy), fetchedAt, fetchedFrom);
        return Items(open);
    }
    // The store comes first: if it throws, items_ is untouched.
    TStoredPlaylist stored = store_.Add(playlist->Name(), source, std::move(copy), fetchedAt, fetchedFrom);
    items_.push_back(TItem{std::move(stored), std::move(playlist)});
    // The reference stays valid when items_ grows later, because the playlist lives behind its
    // unique_ptr.
    TPlaylist& added = *items_.back().playlist;
    Changed();
    return added;
}

void TPlaylistLibrary::Replace(int index, std::unique_ptr<TPlaylist> playlist, TPlaylistCopy copy,
                               std::int64_t fetchedAt, const std::string& fetchedFrom) {
    CheckListIndex(index, items_.size(), "open playlists");
    if (!playlist) {
        throw std::invalid_argument("no playlist to put in place");
    }
    TItem& item = items_[static_cast<std::size_t>(index)];
    // The whole record is taken, because the store gives the copy a new id, and later calls must
    // use that id.
    item.stored = store_.Replace(item.stored.id, std::move(copy), fetchedAt, fetchedFrom);
    // The old playlist is destroyed here, together with every channel and text view that pointed
    // into it.
    item.playlist = std::move(playlist);
    Changed();
}

void TPlaylistLibrary::Remove(int index) {
    CheckListIndex(index, items_.size(), "open playlists");
    // If the store throws, the playlist stays open.
    store_.Remove(items_[static_cast<std::size_t>(index)].stored.id);
    items_.erase(items_.begin() + index);
    Changed();
}

std::optional<TPlaylistEntryInfo> TPlaylistLibrary::InfoOf(const TChannel& channel) const {
    for (const TItem& item : items_) {
        // Each playlist answers only for channels whose address lies in its own storage, so the
        // first answer comes from the owner.
        if (std::optional<TPlaylistEntryInfo> info = item.playlist->InfoOf(channel)) {
            return info;
        }
    }
    return std::nullopt;
}

std::optional<TStreamHeaders> TPlaylistLibrary::HeadersForLink(std::string_view link) const {
    for (const TItem& item : items_) {
        const TPlaylist& playlist = *item.playlist;
        for (int group = 0; group < playlist.GroupCount(); ++group) {
            const TChannelList& channels = playlist.Groups(group);
            for (int i = 0; i < channels.Count(); ++i) {
                const TChannel& channel = channels.Items(i);
                if (channel.Link() == link) {
                    // The channel comes from this playlist's own groups, so InfoOf has a value
                    // here.
                    return playlist.InfoOf(channel)->headers;
                }
            }
        }
    }
    return std::nullopt;
}

void TPlaylistLibrary::Changed() {
    if (OnChanged) {
        OnChanged();
    }
}

} // namespace vistrel
