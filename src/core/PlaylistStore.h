#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// One playlist kept in the data folder: its copy is playlists/<id>.m3u8.
struct TStoredPlaylist {
    std::string id;
    std::string name;
    // The absolute path of the file or the address it was opened from.
    std::string source;
    // Unix seconds of the last read or download.
    std::int64_t fetchedAt = 0;
    // The address the copy was last downloaded from when redirects led away from the source, which
    // its relative entries resolve against; empty otherwise.
    std::string fetchedFrom;

    bool operator==(const TStoredPlaylist&) const = default;
};

namespace platform {
class TMappedFile;
}

// The copies of the opened playlists and their index playlists.xml in the data folder. Every file
// is replaced atomically, the copy before the index, so that the index never names a copy that is
// not there whole. A failed write throws std::system_error with the system's reason and leaves
// the earlier files as they were. An index that cannot be read is copied aside before it is
// written again. Main thread only.
class TPlaylistStore {
public:
    // The data folder ends with '/' and is asked for anew at every read and write.
    explicit TPlaylistStore(std::function<std::string()> dataFolder);

    // In the order they were added; empty when the index is missing or cannot be read.
    std::vector<TStoredPlaylist> List() const;
    // The copy's bytes as they were stored; throws std::system_error when it cannot be read.
    std::string ReadCopy(const TStoredPlaylist& playlist) const;
    // Maps the copy's bytes where they lie, without reading them into memory of the process; false,
    // with nothing mapped, when the copy cannot be mapped (ReadCopy then tells why).
    bool MapCopy(const TStoredPlaylist& playlist, platform::TMappedFile& file) const;

    TStoredPlaylist Add(const std::string& name, const std::string& source, std::string_view bytes,
                        std::int64_t fetchedAt, const std::string& fetchedFrom = {});
    // Replaces the copy, its time and where it came from; the copy gets a new id, which the result
    // holds. std::out_of_range for an id that is not listed.
    TStoredPlaylist Replace(const std::string& id, std::string_view bytes, std::int64_t fetchedAt,
                            const std::string& fetchedFrom = {});
    // Drops the entry from the index, then its copy; an id that is not listed is no error.
    void Remove(const std::string& id);

    std::string IndexPath() const;
    std::string CopyPath(const std::string& id) const;

private:
    std::vector<TStoredPlaylist> ReadIndex(bool& unreadable) const;
    void WriteIndex(const std::vector<TStoredPlaylist>& playlists, bool unreadable) const;
    std::string NewCopyId(const std::vector<TStoredPlaylist>& playlists) const;

    std::function<std::string()> dataFolder_;
};

// The bytes of playlists.xml for the list.
std::string FormatPlaylistIndex(const std::vector<TStoredPlaylist>& playlists);

} // namespace vistrel
