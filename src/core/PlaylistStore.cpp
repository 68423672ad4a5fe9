/*
 * Keeps playlist copies as <id>.m3u8 files in a folder of the data folder and lists them in an XML
 * index. Every change reads the index afresh, places the new copy by an atomic write or by
 * renaming a staged file, and then rewrites the index. A copy is deleted only after the index no
 * longer names it, and a new copy is removed again when the index write fails. Ids are decimal
 * counters and are checked when the index is read, so the index cannot point outside the folder.
 * TStagedPlaylistCopy owns a temporary file beside a fixed name until PlaceCopy renames it in.
 */
#include "core/PlaylistStore.h"

#include "core/DirectoryFiles.h"
#include "core/WholeFile.h"
#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "platform/LocalTime.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace vistrel {

namespace {
constexpr std::string_view kIndexFile = "playlists.xml";
constexpr std::string_view kCopyFolder = "playlists";
constexpr std::string_view kCopyExtension = ".m3u8";

[[noreturn]] void ThrowSystemError(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

void WriteOrThrow(const std::string& path, std::string_view bytes) {
    // Cleared first so that a stale errno is not reported; EIO stands in when the write set none.
    errno = 0;
    if (!platform::WriteFileAtomically(path, bytes)) {
        ThrowSystemError(errno != 0 ? errno : EIO, "cannot write " + path);
    }
}

void MakeFolder(const std::string& path) {
    // A folder that already exists is no error.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        ThrowSystemError(errno, "cannot create " + path);
    }
}

// Staged copies are temporary files made beside this name, never the name itself.
constexpr std::string_view kStagedName = "staged";

std::string StagedNameIn(const std::string& copyFolder) {
    // With a data folder of "/d/" this gives "/d/playlists/staged.m3u8".
    return copyFolder + "/" + std::string(kStagedName) + std::string(kCopyExtension);
}

bool ParseSeconds(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "12x" and "" fail, and so does a value too large for
    // int64_t. A leading '-' is accepted.
    return !text.empty() && error == std::errc() && stop == end;
}

// Ids are decimal numbers; the next is one above the highest listed.
std::string NextId(const std::vector<TStoredPlaylist>& playlists) {
    // Ids "3", "7" and "x" give "8"; an empty list gives "1". Ids that are not numbers are
    // ignored.
    std::int64_t highest = 0;
    for (const TStoredPlaylist& playlist : playlists) {
        std::int64_t id = 0;
        if (ParseSeconds(playlist.id, id) && id > highest) {
            highest = id;
        }
    }
    return std::to_string(highest + 1);
}

// Only ids this program made, so that an edited index cannot name a file outside the folder.
bool IsSafeId(std::string_view id) {
    // At most 18 digits, so any accepted id fits std::int64_t, as do the +1 steps after it.
    if (id.empty() || id.size() > 18) {
        return false;
    }
    for (char c : id) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}
} // namespace

std::string FormatPlaylistIndex(const std::vector<TStoredPlaylist>& playlists) {
    std::string out(kXmlFileStart);
    out += "\n<Playlists>";
    for (const TStoredPlaylist& playlist : playlists) {
        out += "<playlist>";
        AppendTextElement(out, "id", playlist.id);
        AppendTextElement(out, "name", playlist.name);
        AppendTextElement(out, "source", playlist.source);
        AppendTextElement(out, "fetched", std::to_string(playlist.fetchedAt));
        // Left out when empty; every other element is always written, fetched as decimal seconds.
        if (!playlist.fetchedFrom.empty()) {
            AppendTextElement(out, "fetchedFrom", playlist.fetchedFrom);
        }
        out += "</playlist>";
    }
    out += "</Playlists>\n";
    return out;
}

TStagedPlaylistCopy::~TStagedPlaylistCopy() {
    Discard();
}

TStagedPlaylistCopy::TStagedPlaylistCopy(TStagedPlaylistCopy&& other) noexcept
    : path_(std::move(other.path_)) {
    // Cleared so that the moved-from object's destructor does not delete the file that now belongs
    // here.
    other.path_.clear();
}

TStagedPlaylistCopy& TStagedPlaylistCopy::operator=(TStagedPlaylistCopy&& other) noexcept {
    if (this != &other) {
        // This object's own file is removed before it takes the other's.
        Discard();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void TStagedPlaylistCopy::Discard() {
    if (!path_.empty()) {
        platform::RemoveFile(path_);
        path_.clear();
    }
}

TStagedPlaylistCopy TStagedPlaylistCopy::Write(const std::string& copyFolder, std::string_view bytes) {
    MakeFolder(copyFolder);
    errno = 0;
    TStagedPlaylistCopy staged;
    // The temporary file lies beside staged.m3u8, which is where RemoveLeftoverStagedCopies looks.
    staged.path_ = platform::WriteTemporaryFileBeside(StagedNameIn(copyFolder), bytes);
    if (staged.path_.empty()) {
        ThrowSystemError(errno != 0 ? errno : EIO, "cannot write in " + copyFolder);
    }
    return staged;
}

TPlaylistStore::TPlaylistStore(std::function<std::string()> dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

std::string TPlaylistStore::IndexPath() const {
    // The data folder already ends with '/', so plain concatenation is enough; it is asked for
    // again on every call.
    return dataFolder_() + std::string(kIndexFile);
}

std::string TPlaylistStore::CopyFolder() const {
    return dataFolder_() + std::string(kCopyFolder);
}

std::string TPlaylistStore::CopyPath(const std::string& id) const {
    return CopyFolder() + "/" + id + std::string(kCopyExtension);
}

void TPlaylistStore::RemoveLeftoverStagedCopies() const {
    platform::RemoveLeftoverTemporaryFiles(StagedNameIn(CopyFolder()));
}

void TPlaylistStore::PlaceCopy(const std::string& id, TPlaylistCopy& copy) const {
    const std::string path = CopyPath(id);
    // In-memory bytes are only a view, so the caller's buffer must outlive this call.
    if (copy.staged_.Empty()) {
        MakeFolder(CopyFolder());
        WriteOrThrow(path, copy.bytes_);
        return;
    }
    // The id is new, so that nothing is replaced; a data folder that moved meanwhile to another
    // disk is an error like any other.
    if (std::error_code error = platform::RenameNoReplace(copy.staged_.path_, path)) {
        const std::string what = "cannot move " + copy.staged_.path_ + " to " + path;
        copy.staged_.Discard();
        ThrowSystemError(error.value(), what);
    }
    // Cleared so that the staged object no longer deletes what is now the stored copy. The folder
    // is then synced so that the rename lasts.
    copy.staged_.path_.clear();
    platform::SyncFolder(CopyFolder());
}

std::vector<TStoredPlaylist> TPlaylistStore::ReadIndex(bool& unreadable) const {
    unreadable = false;
    std::vector<TStoredPlaylist> playlists;
    std::string path = IndexPath();
    // A missing index means an empty list and is not unreadable, so the first write keeps nothing
    // aside.
    if (::access(path.c_str(), F_OK) != 0) {
        return playlists;
    }
    pugi::xml_document document;
    // A file that does not parse, or has no root element, is marked unreadable. WriteIndex then
    // keeps it aside before overwriting it.
    if (!LoadXmlFile(path, document) || !document.document_element()) {
        unreadable = true;
        return playlists;
    }
    // Only children named exactly "playlist" are taken, while their fields are matched without
    // regard to case.
    for (pugi::xml_node node : document.document_element().children("playlist")) {
        TStoredPlaylist playlist;
        playlist.id = ElementText(FindChildNoCase(node, "id"));
        playlist.name = ElementText(FindChildNoCase(node, "name"));
        playlist.source = ElementText(FindChildNoCase(node, "source"));
        playlist.fetchedFrom = ElementText(FindChildNoCase(node, "fetchedFrom"));
        if (!ParseSeconds(ElementText(FindChildNoCase(node, "fetched")), playlist.fetchedAt)) {
            // A missing or malformed time becomes 0.
            playlist.fetchedAt = 0;
        }
        // An entry without a usable id or source cannot be opened again; the rest still can.
        if (!IsSafeId(playlist.id) || playlist.source.empty()) {
            // A dropped entry also marks the index unreadable, so the next write keeps the user's
            // file aside before the entry disappears from it.
            unreadable = true;
            continue;
        }
        playlists.push_back(std::move(playlist));
    }
    return playlists;
}

void TPlaylistStore::WriteIndex(const std::vector<TStoredPlaylist>& playlists, bool unreadable) const {
    std::string path = IndexPath();
    // The user's file that could not be read stays safe beside it before it is replaced.
    if (unreadable && !KeepUnreadableFile(path, platform::LocalDateTimeStamp())) {
        ThrowSystemError(errno != 0 ? errno : EIO, "cannot keep a copy of " + path);
    }
    WriteOrThrow(path, FormatPlaylistIndex(playlists));
}

std::vector<TStoredPlaylist> TPlaylistStore::List() const {
    bool unreadable = false;
    // The unreadable flag is dropped: callers get whatever entries could be read.
    return ReadIndex(unreadable);
}

std::string TPlaylistStore::ReadCopy(const TStoredPlaylist& playlist) const {
    if (!IsSafeId(playlist.id)) {
        // An unsafe id never becomes part of a path; it is reported as a missing file.
        ThrowSystemError(ENOENT, "no stored copy for \"" + playlist.id + "\"");
    }
    return ReadWholeFileOrThrow(CopyPath(playlist.id));
}

bool TPlaylistStore::MapCopy(const TStoredPlaylist& playlist, platform::TMappedFile& file) const {
    // With an unsafe id no mapping is tried, and false is returned.
    return IsSafeId(playlist.id) && file.Map(CopyPath(playlist.id));
}

TStoredPlaylist TPlaylistStore::Add(const std::string& name, const std::string& source, TPlaylistCopy copy,
                                    std::int64_t fetchedAt, const std::string& fetchedFrom) {
    bool unreadable = false;
    // The index is read again on each change rather than cached.
    std::vector<TStoredPlaylist> playlists = ReadIndex(unreadable);
    TStoredPlaylist added{NewCopyId(playlists), name, source, fetchedAt, fetchedFrom};
    // Placed before the index is written: if this throws, the index is untouched.
    PlaceCopy(added.id, copy);
    playlists.push_back(added);
    try {
        // When the index cannot be written, the new copy is removed, because nothing names it.
        WriteIndex(playlists, unreadable);
    } catch (...) {
        // Nothing names the new copy: leave no stray file behind.
        platform::RemoveFile(CopyPath(added.id));
        throw;
    }
    return added;
}

TStoredPlaylist TPlaylistStore::Replace(const std::string& id, TPlaylistCopy copy, std::int64_t fetchedAt,
                                        const std::string& fetchedFrom) {
    bool unreadable = false;
    std::vector<TStoredPlaylist> playlists = ReadIndex(unreadable);
    auto replaced = std::find_if(playlists.begin(), playlists.end(),
                                 [&id](const TStoredPlaylist& playlist) { return playlist.id == id; });
    if (replaced == playlists.end()) {
        // This throws before any file is touched. A staged copy in `copy` is still deleted when
        // the parameter is destroyed.
        throw std::out_of_range("no stored playlist \"" + id + "\"");
    }
    // The new bytes go to a copy of their own, so that a failed index write leaves the old copy
    // and the old index as they were.
    std::string newId = NewCopyId(playlists);
    // With id "4" replaced while "7" is the highest, the bytes go to 8.m3u8 and the index names
    // "8". Only then is 4.m3u8 removed, so a failure at any earlier step leaves the old copy in
    // use.
    PlaceCopy(newId, copy);
    replaced->id = newId;
    replaced->fetchedAt = fetchedAt;
    replaced->fetchedFrom = fetchedFrom;
    try {
        WriteIndex(playlists, unreadable);
    } catch (...) {
        platform::RemoveFile(CopyPath(newId));
        throw;
    }
    // A copy that cannot be removed only costs disk space; the index no longer names it.
    platform::RemoveFile(CopyPath(id));
    return *replaced;
}

void TPlaylistStore::Remove(const std::string& id) {
    bool unreadable = false;
    std::vector<TStoredPlaylist> playlists = ReadIndex(unreadable);
    // Nothing was removed, so the index is not rewritten.
    if (std::erase_if(playlists, [&id](const TStoredPlaylist& playlist) { return playlist.id == id; }) == 0) {
        return;
    }
    WriteIndex(playlists, unreadable);
    // The index no longer names the copy; one that cannot be removed costs only disk space.
    platform::RemoveFile(CopyPath(id));
}

std::string TPlaylistStore::NewCopyId(const std::vector<TStoredPlaylist>& playlists) const {
    std::string id = NextId(playlists);
    // A copy left by an earlier run that stopped before its index was written is not reused.
    while (::access(CopyPath(id).c_str(), F_OK) == 0) {
        // When NextId gives "5" but 5.m3u8 is left over from a stopped run, "6" is tried next, and
        // so on.
        id = std::to_string(std::stoll(id) + 1);
    }
    return id;
}

} // namespace vistrel
