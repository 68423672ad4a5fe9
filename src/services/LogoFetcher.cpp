/*
 * Keeps a small pool of worker threads fetching logos into a cache with conditional GETs. Want
 * replaces the wish list: it cancels running fetches no longer wanted and rebuilds the pending
 * queue in the given order. Each worker takes the front address and registers a cancel flag for it
 * in running_. It calls Fetch without the lock, removes the entry afterwards and may requeue the
 * address, then tells onFetched_. pending_, running_, wanted_ and stopping_ are shared under
 * mutex_ and waited on through wake_. Fetch checks the cache first, and each request's outcome is
 * stored back into it as refreshed, stored or failed.
 */
#include "services/LogoFetcher.h"

#include "core/LogoCache.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace vistrel {

namespace {
void InitializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TClientDeleter {
    void operator()(CURL* client) const { curl_easy_cleanup(client); }
};
struct THeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Per-request state passed to all three libcurl callbacks: the body so far, its limit, the
// validators of the final answer, and the cancel flag.
struct TLogoTransfer {
    std::string Body;
    std::int64_t MaxBytes = 0;
    std::string ETag;
    std::string LastModified;
    const std::atomic<bool>* Cancelled = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    TLogoTransfer& transfer = *static_cast<TLogoTransfer*>(context);
    const size_t bytes = size * count;
    // Counts the whole body, not just the announced length. Example: a 2 MiB limit with 2 MiB
    // already held rejects any further block.
    if (static_cast<std::int64_t>(transfer.Body.size() + bytes) > transfer.MaxBytes) {
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.Body.append(data, bytes);
    return bytes;
}

// Header lines arrive with their CRLF, so the end also loses CR and LF; the start loses only
// spaces and tabs.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// name must be lowercase; the line's name is compared case-insensitively and must be followed
// right away by a colon, so "ETag: x" matches "etag".
bool StartsWithName(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return false;
    }
    return std::equal(name.begin(), name.end(), line.begin(),
                      [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
}

// Keeps the validators of the last answer only: each redirect starts a new status line.
size_t ReadHeader(char* data, size_t size, size_t count, void* context) {
    TLogoTransfer& transfer = *static_cast<TLogoTransfer*>(context);
    const std::string_view line(data, size * count);
    // Each response, including every redirect hop, begins with a status line, so validators from
    // earlier hops are dropped.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer.ETag.clear();
        transfer.LastModified.clear();
    } else if (StartsWithName(line, "etag")) {
        // Skips "etag:", which is 5 characters.
        transfer.ETag = Trimmed(line.substr(5));
    } else if (StartsWithName(line, "last-modified")) {
        // Skips "last-modified:", which is 14 characters.
        transfer.LastModified = Trimmed(line.substr(14));
    }
    // Consuming the whole line keeps libcurl going; a shorter count would abort the transfer.
    return size * count;
}

int CheckCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Fetch always sets Cancelled before the transfer starts.
    return static_cast<const TLogoTransfer*>(context)->Cancelled->load() ? 1 : 0;
}

bool IsWebAddress(const std::string& url) {
    auto startsWith = [&](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
    };
    return startsWith("http://") || startsWith("https://");
}
} // namespace

TLogoFetcher::TLogoFetcher(TLogoCache& cache, TLogoConverter convert, TLogoFetched onFetched, TLogoFetchLimits limits)
    : cache_(cache), convert_(std::move(convert)), onFetched_(std::move(onFetched)), limits_(limits) {
    InitializeCurl();
    // Always at least one worker, even when Parallel is zero or negative. The threads start in the
    // body, after every member is constructed.
    for (int i = 0; i < std::max(1, limits_.Parallel); ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

TLogoFetcher::~TLogoFetcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With pending cleared and running fetches cancelled, each worker wakes, sees stopping_,
        // and returns after any current Fetch.
        stopping_ = true;
        pending_.clear();
        for (auto& [url, cancelled] : running_) {
            cancelled->store(true);
        }
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void TLogoFetcher::Want(std::vector<std::string> urls) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept so a worker can tell, after a cancelled fetch, whether its address was wanted again
        // meanwhile.
        wanted_ = std::set<std::string>(urls.begin(), urls.end());
        for (auto& [url, cancelled] : running_) {
            if (wanted_.count(url) == 0) {
                cancelled->store(true);
            }
        }
        pending_.clear();
        std::set<std::string> queued;
        for (std::string& url : urls) {
            // Skips duplicates and addresses already running. Example: urls [a, b, a] with a
            // running gives pending [b]. The running fetch of a continues because a is still
            // wanted.
            if (running_.count(url) == 0 && queued.insert(url).second) {
                pending_.push_back(std::move(url));
            }
        }
    }
    wake_.notify_all();
}

// Guarded by the same lock as the queues, which is why mutex_ is mutable.
bool TLogoFetcher::Idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty() && running_.empty();
}

void TLogoFetcher::Work() {
    for (;;) {
        std::string url;
        std::shared_ptr<std::atomic<bool>> cancelled;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Sleeps until there is work or the fetcher is stopping.
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) {
                return;
            }
            url = std::move(pending_.front());
            pending_.pop_front();
            // A fresh flag for each fetch, shared so it stays valid for Fetch after running_ drops
            // its entry.
            cancelled = std::make_shared<std::atomic<bool>>(false);
            running_[url] = cancelled;
        }
        // Runs unlocked so Want and other workers are never blocked by network time.
        const bool done = Fetch(url, *cancelled);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_.erase(url);
            // Cancelled, then wanted again before the cancel took effect.
            if (cancelled->load() && !stopping_ && wanted_.count(url) != 0 &&
                std::find(pending_.begin(), pending_.end(), url) == pending_.end()) {
                // At the front, because it was already among the wanted ones being worked on.
                pending_.push_front(url);
                wake_.notify_one();
            }
        }
        // Told only once it is no longer running, so that wanting it again right away asks again.
        if (done && onFetched_) {
            onFetched_(url);
        }
    }
}

bool TLogoFetcher::Fetch(const std::string& url, const std::atomic<bool>& cancelled) {
    const TLogoCacheEntry kept = cache_.Look(url);
    // Nothing to do for a current or already failed entry, and nothing to report.
    if (kept.Status == TLogoCacheEntry::State::Fresh || kept.Status == TLogoCacheEntry::State::Failed) {
        return false;
    }
    // Any other scheme is marked failed at once without a request.
    if (!IsWebAddress(url)) {
        cache_.Failed(url);
        return true;
    }
    std::unique_ptr<CURL, TClientDeleter> client(curl_easy_init());
    if (!client) {
        // No request was made and the cache is untouched, so returns false.
        return false;
    }
    CURL* handle = client.get();
    TLogoTransfer transfer;
    transfer.MaxBytes = limits_.MaxBytes;
    transfer.Cancelled = &cancelled;
    std::unique_ptr<curl_slist, THeaderListDeleter> headers;
    // Validators are sent only when an image file is kept, so a 304 always has something to
    // refresh.
    const bool conditional = !kept.File.empty();
    if (conditional && !kept.ETag.empty()) {
        // The list passes through curl_slist_append and its returned head is owned again by
        // headers.
        headers.reset(curl_slist_append(headers.release(), ("If-None-Match: " + kept.ETag).c_str()));
    }
    if (conditional && !kept.LastModified.empty()) {
        headers.reset(curl_slist_append(headers.release(), ("If-Modified-Since: " + kept.LastModified).c_str()));
    }
    const long timeoutSeconds = static_cast<long>(limits_.Timeout.count());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vistrel/" VISTREL_VERSION);
    // Unlike HttpService, this caps the whole request, not just idle time.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    // Refuses at once a body whose announced length is over the limit; WriteBody covers bodies of
    // unknown length.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.MaxBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CheckCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Required for libcurl to call CheckCancelled.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (headers) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }

    // Counted before the transfer, so failed and cancelled requests count too.
    requestsStarted_.fetch_add(1);
    const CURLcode result = curl_easy_perform(handle);
    // The flag is also checked directly, since it may have been set after the transfer finished.
    if (result == CURLE_ABORTED_BY_CALLBACK || cancelled.load()) {
        // Dropped because nobody looks at it any more: asked for again when it is wanted.
        return false;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Without FAILONERROR, the status is read here; a 304 counts only for a request that sent
    // validators.
    if (result == CURLE_OK && status == 304 && conditional) {
        cache_.Refreshed(url);
    } else if (result == CURLE_OK && status == 200) {
        // Without a converter, the raw bytes are stored as the image.
        const std::string image = convert_ ? convert_(transfer.Body) : transfer.Body;
        if (image.empty() || !cache_.Store(url, image, transfer.ETag, transfer.LastModified)) {
            cache_.Failed(url);
        }
    } else {
        // Any other status, such as 404 or an unrequested 304, and every libcurl error, marks the
        // entry failed.
        cache_.Failed(url);
    }
    return true;
}

} // namespace vistrel
