#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vistrel {

// What the cache knows of one logo address.
struct TLogoCacheEntry {
    enum class State {
        // Never fetched (or dropped for room): fetch it.
        Missing,
        // Fetched less than a week ago.
        Fresh,
        // Older than a week: fetch again with the validators below.
        Stale,
        // The last fetch failed less than a day ago: do not ask again yet.
        Failed,
    };
    State Status = State::Missing;
    // The scaled image's file; empty when there is none (a stale or failed entry may still have one).
    std::string File;
    std::string ETag;
    std::string LastModified;
};

// Logos fetched from channel lists and guides, kept on disk already scaled: one file per address
// hash in the folder, and an index with each file's fetch time, validators and failure time.
// Holding more than the limit drops the oldest fetched files first. Safe to use from several
// threads; the index is written by Save() and when the cache is destroyed.
class TLogoCache {
public:
    // Seconds since the epoch; tests pass their own clock.
    using TClock = std::function<std::int64_t()>;

    static constexpr std::int64_t kDefaultLimitBytes = 100LL * 1024 * 1024;
    static constexpr std::int64_t kRefreshSeconds = 7LL * 24 * 60 * 60;
    static constexpr std::int64_t kFailureSeconds = 24LL * 60 * 60;

    // Reads the folder's index; the folder is created when missing.
    explicit TLogoCache(std::string folder, std::int64_t limitBytes = kDefaultLimitBytes, TClock clock = {});
    ~TLogoCache();
    TLogoCache(const TLogoCache&) = delete;
    TLogoCache& operator=(const TLogoCache&) = delete;

    // "$XDG_CACHE_HOME/Vistrel/logos/", else "~/.cache/Vistrel/logos/"; empty when neither is known.
    static std::string DefaultFolder();
    // The file name an address is kept under: a stable 64-bit hash, in hexadecimal.
    static std::string AddressHash(std::string_view url);

    const std::string& Folder() const { return folder_; }
    TLogoCacheEntry Look(const std::string& url) const;

    // Keeps a fetched (already scaled) image; false when it cannot be written.
    bool Store(const std::string& url, std::string_view image, std::string etag, std::string lastModified);
    // The server said the kept image is still current.
    void Refreshed(const std::string& url);
    // The fetch failed or gave no usable image; a kept image stays.
    void Failed(const std::string& url);

    // The bytes of every kept image.
    std::int64_t SizeBytes() const;
    bool Save() const;

private:
    struct TRecord {
        std::int64_t Fetched = 0;
        std::int64_t FailedAt = 0;
        std::int64_t Bytes = 0;
        std::string ETag;
        std::string LastModified;
    };

    std::int64_t Now() const;
    std::string FileOf(const std::string& hash) const;
    void Load();
    // Drops the oldest fetched files until the rest fits; the newest file always stays.
    void Trim(const std::string& keep);

    std::string folder_;
    std::int64_t limitBytes_;
    TClock clock_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, TRecord> records_;
    std::int64_t totalBytes_ = 0;
};

} // namespace vistrel
