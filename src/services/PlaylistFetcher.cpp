#include "services/PlaylistFetcher.h"

#include <sstream>

namespace vistrel {

TPlaylistFetcher::TPlaylistFetcher(std::chrono::seconds idleTimeout, std::int64_t maxBytes)
    : http_(idleTimeout), maxBytes_(maxBytes) {}

TFetchedPlaylist TPlaylistFetcher::Fetch(const std::string& url, const std::atomic<bool>& cancelled,
                                         const TFetchProgress& onProgress) {
    std::ostringstream body;
    THttpLimits limits;
    limits.MaxBytes = maxBytes_;
    limits.Cancelled = &cancelled;
    THttpProgressEvent progress;
    if (onProgress) {
        progress = [&onProgress](std::int64_t received, std::int64_t total) { onProgress(received, total); };
    }
    TFetchedPlaylist fetched;
    fetched.address = http_.Download(url, body, progress, limits);
    fetched.bytes = std::move(body).str();
    return fetched;
}

} // namespace vistrel
