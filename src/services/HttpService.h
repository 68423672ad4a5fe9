#pragma once

#include "services/HttpServiceInterface.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vistrel {

// Bounds of one download beyond the time-outs.
struct THttpLimits {
    // A longer body ends the download with EHttpTooLarge; 0 for no limit.
    std::int64_t MaxBytes = 0;
    // Once set, the download ends with EHttpCancelled within about a second, data or not.
    const std::atomic<bool>* Cancelled = nullptr;
};

// IHttpService over libcurl: one client per call, made and freed on the calling thread. Redirects
// are followed (at most 15), the connection ends with the request, and https addresses have their
// certificates verified.
class THttpService : public IHttpService {
public:
    // A call ends with an error when it gets no connection, or no data, for the idle time-out; a
    // long download that keeps receiving is never cut off.
    explicit THttpService(std::chrono::seconds idleTimeout = std::chrono::seconds(60));

    std::string Get(const std::string& url) override;
    void Download(const std::string& url, std::ostream& destination,
                  const THttpProgressEvent& onProgress) override;
    void DownloadUntil(const std::string& url, std::ostream& destination,
                       const THttpProgressEvent& onProgress, const std::atomic<bool>& cancel) override;
    // Download within the limits. Returns the address the body came from, after any redirects.
    std::string Download(const std::string& url, std::ostream& destination, const THttpProgressEvent& onProgress,
                  const THttpLimits& limits);

private:
    std::chrono::seconds idleTimeout_;
};

} // namespace vistrel
