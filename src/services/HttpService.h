#pragma once

#include "services/HttpServiceInterface.h"

#include <chrono>

namespace vistrel {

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

private:
    std::chrono::seconds idleTimeout_;
};

} // namespace vistrel
