/*
 * Caches images as files named by a hash of their address, described by a tab-separated index in
 * the same folder. The constructor loads the index and the destructor saves it; in between Look,
 * Store, Refreshed and Failed read and change the records under one mutex. A record with zero
 * bytes holds no file and only remembers a failure, and Store trims the oldest files whenever the
 * total exceeds the limit.
 */
#include "core/LogoCache.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace vistrel {

namespace {
constexpr const char* kIndexName = "index";

// Default clock, in whole seconds since the epoch, the unit of every stored time.
std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The index is one line per file with tab-separated fields; validators never hold either.
std::string Clean(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
               text.end());
    return text;
}

// Empty fields are kept, so a line yields one more field than it has tabs; Load needs exactly six.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Only text that is wholly a number passes: stoll throws on no digits or overflow, and input like
// 12x leaves used short of the size.
bool ParseNumber(const std::string& text, std::int64_t& value) {
    if (text.empty()) {
        return false;
    }
    try {
        size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}
} // namespace

// A null clock falls back to SystemSeconds; the trailing slash lets FileOf and the index path
// append names directly.
TLogoCache::TLogoCache(std::string folder, std::int64_t limitBytes, TClock clock)
    : folder_(std::move(folder)), limitBytes_(limitBytes), clock_(clock ? std::move(clock) : TClock(&SystemSeconds)) {
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
    platform::CreateFolders(folder_);
    Load();
}

// The index is written only here, on destruction.
TLogoCache::~TLogoCache() { Save(); }

std::string TLogoCache::DefaultFolder() {
    std::string base = platform::GetEnvironment("XDG_CACHE_HOME");
    // A relative cache variable is ignored like an empty one; without HOME the folder is empty.
    if (base.empty() || base.front() != '/') {
        const std::string home = platform::GetEnvironment("HOME");
        if (home.empty()) {
            return {};
        }
        base = home + "/.cache";
    }
    if (base.back() != '/') {
        base += '/';
    }
    return base + "Vistrel/logos/";
}

std::string TLogoCache::AddressHash(std::string_view url) {
    // FNV-1a: the same name on every build and run, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    // Sixteen hex digits and the terminator, matching the length Load requires of the first index
    // field.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::int64_t TLogoCache::Now() const { return clock_(); }

std::string TLogoCache::FileOf(const std::string& hash) const { return folder_ + hash; }

TLogoCacheEntry TLogoCache::Look(const std::string& url) const {
    const std::string hash = AddressHash(url);
    std::lock_guard<std::mutex> lock(mutex_);
    TLogoCacheEntry entry;
    auto found = records_.find(hash);
    if (found == records_.end()) {
        return entry;
    }
    const TRecord& record = found->second;
    const std::int64_t now = Now();
    if (record.Bytes > 0) {
        entry.File = FileOf(hash);
        entry.ETag = record.ETag;
        entry.LastModified = record.LastModified;
    }
    // A recent failure outranks everything, so a record that still holds a file is Failed while
    // File is filled in; otherwise size and fetch age decide.
    if (record.FailedAt != 0 && now - record.FailedAt < kFailureSeconds) {
        entry.Status = TLogoCacheEntry::State::Failed;
    } else if (record.Bytes == 0) {
        entry.Status = TLogoCacheEntry::State::Missing;
    } else if (now - record.Fetched < kRefreshSeconds) {
        entry.Status = TLogoCacheEntry::State::Fresh;
    } else {
        entry.Status = TLogoCacheEntry::State::Stale;
    }
    return entry;
}

bool TLogoCache::Store(const std::string& url, std::string_view image, std::string etag, std::string lastModified) {
    if (image.empty()) {
        Failed(url);
        return false;
    }
    const std::string hash = AddressHash(url);
    // Written before taking the lock; when writing fails, nothing changes and false is returned.
    if (!platform::WriteFileAtomically(FileOf(hash), image)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    TRecord& record = records_[hash];
    // Adds only the change from the previous size, zero for a new record, so replacing a file is
    // not counted twice.
    totalBytes_ += static_cast<std::int64_t>(image.size()) - record.Bytes;
    record.Bytes = static_cast<std::int64_t>(image.size());
    record.Fetched = Now();
    record.FailedAt = 0;
    record.ETag = Clean(std::move(etag));
    record.LastModified = Clean(std::move(lastModified));
    // The entry just stored is exempt, so it stays even if it alone exceeds the limit.
    Trim(hash);
    return true;
}

void TLogoCache::Refreshed(const std::string& url) {
    const std::string hash = AddressHash(url);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = records_.find(hash);
    // Only a record that holds a file is renewed.
    if (found != records_.end() && found->second.Bytes > 0) {
        found->second.Fetched = Now();
        found->second.FailedAt = 0;
    }
}

void TLogoCache::Failed(const std::string& url) {
    const std::string hash = AddressHash(url);
    std::lock_guard<std::mutex> lock(mutex_);
    // Creates a zero-byte record when none exists; an existing file and its validators are kept.
    records_[hash].FailedAt = Now();
}

std::int64_t TLogoCache::SizeBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalBytes_;
}

// Runs with mutex_ held. Removes files with the oldest fetch time first, ties ordered by hash,
// until the total is back within the limit.
void TLogoCache::Trim(const std::string& keep) {
    if (totalBytes_ <= limitBytes_) {
        return;
    }
    std::vector<std::pair<std::int64_t, std::string>> byAge;
    for (const auto& [hash, record] : records_) {
        if (record.Bytes > 0 && hash != keep) {
            byAge.emplace_back(record.Fetched, hash);
        }
    }
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [fetched, hash] : byAge) {
        if (totalBytes_ <= limitBytes_) {
            break;
        }
        std::remove(FileOf(hash).c_str());
        totalBytes_ -= records_[hash].Bytes;
        records_.erase(hash);
    }
}

// Malformed lines are skipped; a missing index leaves the cache empty.
void TLogoCache::Load() {
    std::ifstream index(folder_ + kIndexName);
    std::string line;
    while (std::getline(index, line)) {
        const std::vector<std::string> fields = SplitTabs(line);
        TRecord record;
        if (fields.size() != 6 || fields[0].size() != 16 || !ParseNumber(fields[1], record.Fetched) ||
            !ParseNumber(fields[2], record.FailedAt) || !ParseNumber(fields[3], record.Bytes)) {
            continue;
        }
        record.ETag = fields[4];
        record.LastModified = fields[5];
        if (record.Bytes > 0) {
            // A file removed by hand (or never written whole) is fetched again.
            std::ifstream file(FileOf(fields[0]), std::ios::binary | std::ios::ate);
            // Opened at the end, tellg gives the file's length; a mismatch keeps the record's
            // failure time and validators but no file.
            if (!file || static_cast<std::int64_t>(file.tellg()) != record.Bytes) {
                record.Bytes = 0;
                record.Fetched = 0;
            }
        }
        totalBytes_ += record.Bytes;
        records_[fields[0]] = std::move(record);
    }
}

// The text is built under the lock and written after it is released.
bool TLogoCache::Save() const {
    std::ostringstream text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::int64_t now = Now();
        for (const auto& [hash, record] : records_) {
            // Failures older than a day say nothing any more.
            if (record.Bytes == 0 && now - record.FailedAt >= kFailureSeconds) {
                continue;
            }
            text << hash << '\t' << record.Fetched << '\t' << record.FailedAt << '\t' << record.Bytes << '\t'
                 << record.ETag << '\t' << record.LastModified << '\n';
        }
    }
    return platform::WriteFileAtomically(folder_ + kIndexName, text.str());
}

} // namespace vistrel
