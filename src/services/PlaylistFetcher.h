#pragma once

#include "services/HttpService.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vistrel {

// Called on the fetching thread as the body arrives: bytes so far, and the total (0 when unknown).
using TFetchProgress = std::function<void(std::int64_t received, std::int64_t total)>;

// A playlist's bytes and the address they came from, after any redirects: the address that its
// relative entries resolve against.
struct TFetchedPlaylist {
    std::string bytes;
    std::string address;
};

// Fetches a playlist from an address.
class IPlaylistFetcher {
public:
    virtual ~IPlaylistFetcher() = default;

    // The body at the address and where it came from. Raises EHttpError with the reason (EHttpCancelled once cancelled
    // is set, EHttpTooLarge beyond the size limit).
    virtual TFetchedPlaylist Fetch(const std::string& url, const std::atomic<bool>& cancelled,
                              const TFetchProgress& onProgress) = 0;
};

// Over libcurl: redirects followed up to 15, a dead connection given up after the idle time-out,
// and a body larger than the limit refused.
class TPlaylistFetcher : public IPlaylistFetcher {
public:
    static constexpr std::int64_t DefaultMaxBytes = std::int64_t(200) * 1024 * 1024;

    explicit TPlaylistFetcher(std::chrono::seconds idleTimeout = std::chrono::seconds(30),
                              std::int64_t maxBytes = DefaultMaxBytes);

    TFetchedPlaylist Fetch(const std::string& url, const std::atomic<bool>& cancelled,
                           const TFetchProgress& onProgress) override;

private:
    THttpService http_;
    std::int64_t maxBytes_;
};

} // namespace vistrel
