/*
 * Runs HTTP GETs through libcurl, with one easy handle per call. Perform configures the handle and
 * runs the transfer. WriteBody streams each block into the caller's ostream, enforces the byte
 * limit and reports progress. CheckCancelled lets libcurl poll the cancel flag. After the
 * transfer, outcomes become exceptions in a fixed order: a handler's exception, then cancel, then
 * too-large, then any other libcurl error. The public methods differ only in the progress handler
 * and limits they pass.
 */
#include "services/HttpService.h"

#include "services/HttpError.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>

namespace vistrel {

namespace {
// curl_global_init runs once per process, on whichever call comes first.
void InitializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
    CURL* Client = nullptr;
    std::ostream* Destination = nullptr;
    const THttpProgressEvent* OnProgress = nullptr;
    const THttpLimits* Limits = nullptr;
    std::int64_t Received = 0;
    bool TooLarge = false;
    // An exception of the progress handler may not cross libcurl's C frames; it is raised again
    // once the call has returned.
    std::exception_ptr HandlerError;
};

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    TTransfer& transfer = *static_cast<TTransfer*>(context);
    // libcurl gives the block as size times count bytes.
    size_t bytes = size * count;
    // Checked before writing, so the rejected block is never written. Example: MaxBytes 100,
    // Received 90, a 20-byte block gives 110, which is over the limit.
    if (transfer.Limits != nullptr && transfer.Limits->MaxBytes > 0 &&
        transfer.Received + static_cast<std::int64_t>(bytes) > transfer.Limits->MaxBytes) {
        transfer.TooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    try {
        transfer.Destination->write(data, static_cast<std::streamsize>(bytes));
        // A failing destination stream aborts the transfer, which then surfaces as a libcurl write
        // error.
        if (!*transfer.Destination) {
            return CURL_WRITEFUNC_ERROR;
        }
        transfer.Received += static_cast<std::int64_t>(bytes);
        if (transfer.OnProgress != nullptr && *transfer.OnProgress) {
            // libcurl reports -1 while the length is unknown; the handler gets 0 in that case.
            curl_off_t length = -1;
            curl_easy_getinfo(transfer.Client, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            (*transfer.OnProgress)(transfer.Received, length > 0 ? static_cast<std::int64_t>(length) : 0);
        }
    } catch (...) {
        // Covers exceptions from the stream as well as from the handler.
        transfer.HandlerError = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    // Returning the full count continues the transfer; any other value makes libcurl abort it.
    return bytes;
}

// Called by libcurl about once a second even while nothing arrives, so a cancel is seen at once
// on a silent server too.
int CheckCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const TTransfer& transfer = *static_cast<const TTransfer*>(context);
    // Installed only when Limits has a cancel flag, so Limits is not null here. A nonzero result
    // aborts with CURLE_ABORTED_BY_CALLBACK.
    return transfer.Limits->Cancelled != nullptr && transfer.Limits->Cancelled->load() ? 1 : 0;
}

struct TClientDeleter {
    void operator()(CURL* client) const { curl_easy_cleanup(client); }
};

// Returns the address the body came from, after any redirects.
std::string Perform(const std::string& url, std::ostream& destination, const THttpProgressEvent* onProgress,
                    std::chrono::seconds idleTimeout, const THttpLimits* limits = nullptr) {
    InitializeCurl();
    std::unique_ptr<CURL, TClientDeleter> client(curl_easy_init());
    if (!client) {
        throw EHttpError(curl_easy_strerror(CURLE_FAILED_INIT), 0);
    }
    CURL* handle = client.get();
    TTransfer transfer;
    transfer.Client = handle;
    transfer.Destination = &destination;
    transfer.OnProgress = onProgress;
    transfer.Limits = limits;
    // libcurl fills this with a detailed message on failure; it must stay alive until perform
    // returns.
    char errorText[CURL_ERROR_SIZE] = {};
    // At least 1, ensured by the constructor.
    const long idleSeconds = static_cast<long>(idleTimeout.count());

    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Limits both the first address and any redirect target to http and https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 15L);
    // Closes the connection when this request ends.
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    // Makes an HTTP status of 400 or more fail as CURLE_HTTP_RETURNED_ERROR, so no error page is
    // written as body.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its time-outs, which matters when calls run on several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vistrel/" VISTREL_VERSION);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, idleSeconds);
    // Less than one byte a second over the idle time counts as a dead connection.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the 1-byte limit above, a transfer idle for idleSeconds fails, while a slow
    // but steady one continues.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    if (limits != nullptr) {
        if (limits->MaxBytes > 0) {
            // Refuses at once a body whose announced length is too long.
            curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits->MaxBytes));
        }
        if (limits->Cancelled != nullptr) {
            curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CheckCancelled);
            curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
            // Without this, libcurl never calls the progress function, and cancel would be seen
            // only when data arrives.
            curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        }
    }

    CURLcode result = curl_easy_perform(handle);
    // Checked first, because the write error the handler caused would otherwise be reported as a
    // generic libcurl failure.
    if (transfer.HandlerError) {
        std::rethrow_exception(transfer.HandlerError);
    }
    // Only CheckCancelled aborts this way.
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        throw EHttpCancelled();
    }
    // TooLarge comes from WriteBody counting bytes; CURLE_FILESIZE_EXCEEDED comes from an
    // announced length over the limit.
    if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        throw EHttpTooLarge(limits != nullptr ? limits->MaxBytes : 0);
    }
    if (result != CURLE_OK) {
        long status = 0;
        // The status is read only for a failing HTTP status; it stays 0 for connection and other
        // errors.
        if (result == CURLE_HTTP_RETURNED_ERROR) {
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        }
        // Prefers the detailed buffer text over the generic text for the code.
        throw EHttpError(errorText[0] != '\0' ? errorText : curl_easy_strerror(result), status);
    }
    const char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    // The string is owned by the handle, so it is copied before the handle is freed on return.
    return effective != nullptr ? std::string(effective) : url;
}
} // namespace

// libcurl reads a zero time-out as none at all.
THttpService::THttpService(std::chrono::seconds idleTimeout)
    : idleTimeout_(std::max(idleTimeout, std::chrono::seconds(1))) {}

std::string THttpService::Get(const std::string& url) {
    std::ostringstream body;
    // No progress handler and no limits, so the body is unbounded and cannot be cancelled.
    Perform(url, body, nullptr, idleTimeout_);
    return std::move(body).str();
}

void THttpService::Download(const std::string& url, std::ostream& destination,
                            const THttpProgressEvent& onProgress) {
    Perform(url, destination, &onProgress, idleTimeout_);
}

void THttpService::DownloadUntil(const std::string& url, std::ostream& destination,
                                 const THttpProgressEvent& onProgress, const std::atomic<bool>& cancel) {
    // MaxBytes 0 means no size limit; only the cancel flag applies.
    const THttpLimits limits{0, &cancel};
    Perform(url, destination, &onProgress, idleTimeout_, &limits);
}

std::string THttpService::Download(const std::string& url, std::ostream& destination,
                                   const THttpProgressEvent& onProgress, const THttpLimits& limits) {
    return Perform(url, destination, &onProgress, idleTimeout_, &limits);
}

} // namespace vistrel
