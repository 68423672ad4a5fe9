#include "services/PlaylistFetcher.h"

#include <algorithm>
#include <ostream>
#include <streambuf>

namespace vistrel {

namespace {

// Never more room taken ahead than this when the fetch has no size limit of its own: the length a
// server announces is only its word.
constexpr std::int64_t kLargestReserve = 256 * 1024 * 1024;

// The body straight into a string that takes the announced length at once, instead of a string
// stream that grows by doubling: a large list is then neither copied on its way in nor held twice
// while it grows.
class TBodySink : public std::streambuf {
public:
    void Reserve(std::int64_t bytes) { body_.reserve(static_cast<std::size_t>(bytes)); }
    std::string Take() { return std::move(body_); }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        body_.append(data, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            body_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

private:
    std::string body_;
};

} // namespace

TPlaylistFetcher::TPlaylistFetcher(std::chrono::seconds idleTimeout, std::int64_t maxBytes)
    : http_(idleTimeout), maxBytes_(maxBytes) {}

TFetchedPlaylist TPlaylistFetcher::Fetch(const std::string& url, const std::atomic<bool>& cancelled,
                                         const TFetchProgress& onProgress) {
    TBodySink sink;
    std::ostream body(&sink);
    THttpLimits limits;
    limits.MaxBytes = maxBytes_;
    limits.Cancelled = &cancelled;
    bool reserved = false;
    const std::int64_t largest = maxBytes_ > 0 ? maxBytes_ : kLargestReserve;
    THttpProgressEvent progress = [&](std::int64_t received, std::int64_t total) {
        if (!reserved && total > 0) {
            // A length above the limit fails with the next piece anyway.
            sink.Reserve(std::min(total, largest));
            reserved = true;
        }
        if (onProgress) {
            onProgress(received, total);
        }
    };
    TFetchedPlaylist fetched;
    fetched.address = http_.Download(url, body, progress, limits);
    fetched.bytes = sink.Take();
    return fetched;
}

} // namespace vistrel
