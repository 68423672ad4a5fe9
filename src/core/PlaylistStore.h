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

// A copy of a playlist's bytes written ahead, off the main thread, beside the store's copies, so
// that the store takes it in by a rename instead of writing a large file on the main thread. The
// file goes with the object unless the store took it in. Any thread.
class TStagedPlaylistCopy {
public:
    TStagedPlaylistCopy() = default;
    ~TStagedPlaylistCopy();
    TStagedPlaylistCopy(TStagedPlaylistCopy&& other) noexcept;
    TStagedPlaylistCopy& operator=(TStagedPlaylistCopy&& other) noexcept;

    // Writes the bytes, flushed to disk, into the folder (see TPlaylistStore::CopyFolder), which is
    // made when missing. Throws std::system_error with the system's reason when that fails.
    static TStagedPlaylistCopy Write(const std::string& copyFolder, std::string_view bytes);

    bool Empty() const { return path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    friend class TPlaylistStore;
    void Discard();

    std::string path_;
};

// The bytes of a playlist's copy for the store: in memory, or staged ahead of time.
class TPlaylistCopy {
public:
    TPlaylistCopy(std::string_view bytes) : bytes_(bytes) {}
    TPlaylistCopy(const std::string& bytes) : bytes_(bytes) {}
    TPlaylistCopy(const char* bytes) : bytes_(bytes) {}
    TPlaylistCopy(TStagedPlaylistCopy&& staged) : staged_(std::move(staged)) {}

private:
    friend class TPlaylistStore;
    std::string_view bytes_;
    TStagedPlaylistCopy staged_;
};

// The copies of the opened playlists and their index playlists.xml in the data folder. Every file
// is replaced atomically, the copy before the index, so that the index never names a copy that is
// not there whole. A failed write throws std::system_error with the system's reason and leaves
// the earlier files as they were. An index that cannot be read is copied aside before it is
// written again. Main thread only; staged copies are written on any thread.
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

    // A staged copy is renamed into place; when that or the index fails, its file goes too.
    TStoredPlaylist Add(const std::string& name, const std::string& source, TPlaylistCopy copy,
                        std::int64_t fetchedAt, const std::string& fetchedFrom = {});
    // Replaces the copy, its time and where it came from; the copy gets a new id, which the result
    // holds. std::out_of_range for an id that is not listed.
    TStoredPlaylist Replace(const std::string& id, TPlaylistCopy copy, std::int64_t fetchedAt,
                            const std::string& fetchedFrom = {});
    // Drops the entry from the index, then its copy; an id that is not listed is no error.
    void Remove(const std::string& id);

    // Removes staged copies that a run stopped before it took them in, once they are a minute old.
    void RemoveLeftoverStagedCopies() const;

    std::string IndexPath() const;
    // Where the copies are, without a '/' at the end.
    std::string CopyFolder() const;
    std::string CopyPath(const std::string& id) const;

private:
    std::vector<TStoredPlaylist> ReadIndex(bool& unreadable) const;
    void WriteIndex(const std::vector<TStoredPlaylist>& playlists, bool unreadable) const;
    std::string NewCopyId(const std::vector<TStoredPlaylist>& playlists) const;
    // Writes or renames the copy to the id's place.
    void PlaceCopy(const std::string& id, TPlaylistCopy& copy) const;

    std::function<std::string()> dataFolder_;
};

// The bytes of playlists.xml for the list.
std::string FormatPlaylistIndex(const std::vector<TStoredPlaylist>& playlists);

} // namespace vistrel
