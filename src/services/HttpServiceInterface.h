#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace vistrel {

// Called on the downloading thread whenever a block of the body has arrived, with the bytes
// received so far and the body's total size (0 while the server has not sent it).
using THttpProgressEvent = std::function<void(std::int64_t bytesReceived, std::int64_t totalBytes)>;

// Fetches documents and files over HTTP. Implementations keep no state between calls, so calls
// from several threads at once are safe. Every failure raises an exception derived from
// vistrel::Exception whose message says what went wrong.
class IHttpService {
public:
    virtual ~IHttpService() = default;

    // The body of the answer to a GET of the address, as bytes.
    virtual std::string Get(const std::string& url) = 0;

    // Writes the body of the answer to a GET of the address into the destination from its current
    // position; the stream is left open after the last byte written. After a failure it holds
    // whatever part of the body had arrived. onProgress may be empty.
    virtual void Download(const std::string& url, std::ostream& destination,
                          const THttpProgressEvent& onProgress) = 0;

    // The same, ending with an error soon after cancel turns true, also while no data arrives.
    // Services that cannot stop a transfer early look at cancel only when a block arrives.
    virtual void DownloadUntil(const std::string& url, std::ostream& destination,
                               const THttpProgressEvent& onProgress, const std::atomic<bool>& cancel) {
        Download(url, destination, [&](std::int64_t received, std::int64_t total) {
            if (cancel.load()) {
                throw std::runtime_error("Cancelled");
            }
            if (onProgress) {
                onProgress(received, total);
            }
        });
    }
};

} // namespace vistrel
