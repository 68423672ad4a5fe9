#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vistrel {

class TLogoCache;

// Fetches the logos the window asks for now. Each call replaces the whole wish list.
class ILogoFetcher {
public:
    virtual ~ILogoFetcher() = default;
    // The addresses to fetch, the most wanted first. Pending addresses not in the list are dropped
    // and running fetches of them are cancelled; an empty list stops all fetching.
    virtual void Want(std::vector<std::string> urls) = 0;
};

struct TLogoFetchLimits {
    int Parallel = 4;
    std::chrono::seconds Timeout{10};
    std::int64_t MaxBytes = 2 * 1024 * 1024;
};

// Turns the fetched bytes into the image kept in the cache (decoded and scaled); empty when they
// are no usable image. Runs on a fetching thread.
using TLogoConverter = std::function<std::string(std::string_view bytes)>;
// Told on a fetching thread that the cache's entry for the address changed (fetched, still
// current, or failed).
using TLogoFetched = std::function<void(const std::string& url)>;

// ILogoFetcher over libcurl with a few threads of its own. Only http and https addresses (also
// after redirects) are fetched; a kept image is asked for again with its ETag and Last-Modified.
// A failure, a body too long or no usable image counts as failed in the cache.
class TLogoFetcher : public ILogoFetcher {
public:
    TLogoFetcher(TLogoCache& cache, TLogoConverter convert, TLogoFetched onFetched, TLogoFetchLimits limits = {});
    // Cancels what runs and waits for the threads.
    ~TLogoFetcher() override;
    TLogoFetcher(const TLogoFetcher&) = delete;
    TLogoFetcher& operator=(const TLogoFetcher&) = delete;

    void Want(std::vector<std::string> urls) override;

    // How many requests were sent so far.
    int RequestsStarted() const { return requestsStarted_.load(); }
    // True while nothing is pending or running.
    bool Idle() const;

private:
    void Work();
    // True when the logo's state was settled (kept, refreshed or failed) and should be told.
    bool Fetch(const std::string& url, const std::atomic<bool>& cancelled);

    TLogoCache& cache_;
    TLogoConverter convert_;
    TLogoFetched onFetched_;
    TLogoFetchLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> pending_;
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_;
    // What the last Want asked for.
    std::set<std::string> wanted_;
    bool stopping_ = false;
    std::atomic<int> requestsStarted_{0};
    std::vector<std::thread> threads_;
};

} // namespace vistrel
