/*
 * Checks a list of stream addresses on a background thread and reports whether each one sends
 * data. The constructor creates a libcurl multi handle and starts the thread. Run keeps at most
 * Parallel transfers going. Each address gets a HEAD request and, unless that already proves the
 * address dead, a GET that stops after ProbeBytes. The transfer's deadline covers both requests.
 * Verdicts go to onVerdict_ and the finish handler runs once at the end. Cancel flips an atomic
 * flag and wakes the multi handle, so Run drops its transfers and the destructor can join the
 * thread.
 */
#include "services/StreamChecker.h"

#include <curl/curl.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

namespace vistrel {

namespace {
using Clock = std::chrono::steady_clock;

void InitializeCurl() {
    // A function-local once_flag, so every checker in the process shares the single global init.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsWebAddress(const std::string& link) {
    auto startsWith = [&link](std::string_view scheme) {
        if (link.size() < scheme.size()) {
            return false;
        }
        for (size_t i = 0; i < scheme.size(); ++i) {
            char c = link[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != scheme[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// One address being looked at: first its HEAD request, then perhaps its GET.
struct TProbeTransfer {
    std::size_t Index = 0;
    // The transfer owns its easy handle and header list, and the destructor frees both. The handle
    // must already be out of the multi handle when the transfer is destroyed, and Run removes it
    // first each time.
    CURL* Client = nullptr;
    curl_slist* Headers = nullptr;
    bool Head = true;
    Clock::time_point Deadline;
    // Body bytes received by the current request; Run clears it before the GET.
    std::size_t Received = 0;
    std::size_t Enough = 0;
    char Error[CURL_ERROR_SIZE] = {};

    ~TProbeTransfer() {
        curl_slist_free_all(Headers);
        curl_easy_cleanup(Client);
    }
};

// Returning less than was offered makes libcurl abort the transfer with a write error. judge
// treats that as success once Received reaches Enough. Example: with Enough 4096, chunks of 3000
// then 2000 bytes make Received 5000, and the second call returns 0.
size_t TakeBody(char*, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<TProbeTransfer*>(context);
    transfer.Received += size * count;
    // Enough to know the stream sends: the transfer is ended here, which is no failure.
    return transfer.Received >= transfer.Enough ? 0 : size * count;
}

// The GET gets only what the HEAD left of the shared deadline. The floor of 1 ms matters because
// libcurl reads a time-out of 0 as no time-out at all.
long RemainingMilliseconds(const TProbeTransfer& transfer) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(transfer.Deadline - Clock::now());
    return std::max<long>(1, static_cast<long>(left.count()));
}

std::string ReasonOf(const TProbeTransfer& transfer, CURLcode result) {
    return transfer.Error[0] != '\0' ? transfer.Error : curl_easy_strerror(result);
}

std::string StatusReason(long status) {
    return "HTTP " + std::to_string(status);
}
} // namespace

TStreamChecker::TStreamChecker(std::vector<TStreamProbe> probes, TVerdictEvent onVerdict,
                               TFinishedEvent onFinished, TStreamCheckOptions options)
    : probes_(std::move(probes)), onVerdict_(std::move(onVerdict)), onFinished_(std::move(onFinished)),
      options_(options) {
    InitializeCurl();
    // Parallel 0 would start nothing, so every address would go without a verdict.
    options_.Parallel = std::max(1, options_.Parallel);
    // ProbeBytes 0 would count a GET with no data at all as Plays, since Received 0 already
    // reaches Enough 0.
    options_.ProbeBytes = std::max<std::size_t>(1, options_.ProbeBytes);
    // The multi handle is created before the thread starts, so Cancel, even when called at once,
    // has a handle to wake.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

TStreamChecker::~TStreamChecker() {
    // The thread must have finished with the multi handle before the handle is freed, hence
    // cancel, join, then clean up.
    Cancel();
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void TStreamChecker::Cancel() {
    cancelled_ = true;
    if (multi_ != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

void TStreamChecker::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::list<std::unique_ptr<TProbeTransfer>> active;
    std::size_t next = 0;

    // After Cancel no verdict is delivered, even for transfers that complete during the last pass.
    auto verdict = [this](std::size_t index, TStreamState state, std::string reason) {
        if (!cancelled_ && onVerdict_) {
            onVerdict_(index, TStreamVerdict{state, std::move(reason)});
        }
    };
    auto send = [multi](TProbeTransfer& transfer, bool head) {
        transfer.Head = head;
        // Clearing the error buffer stops a message left by the HEAD from being reported for the
        // GET.
        transfer.Error[0] = '\0';
        curl_easy_setopt(transfer.Client, CURLOPT_NOBODY, head ? 1L : 0L);
        if (!head) {
            // Switches the reused handle's method from HEAD back to GET.
            curl_easy_setopt(transfer.Client, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(transfer.Client, CURLOPT_TIMEOUT_MS, RemainingMilliseconds(transfer));
        curl_multi_add_handle(multi, transfer.Client);
    };
    auto start = [&](std::size_t index) {
        const TStreamProbe& probe = probes_[index];
        // A non-web address gets NotChecked at once and takes no place among the parallel
        // transfers.
        if (!IsWebAddress(probe.Link)) {
            verdict(index, TStreamState::NotChecked, {});
            return;
        }
        auto transfer = std::make_unique<TProbeTransfer>();
        transfer->Index = index;
        transfer->Client = curl_easy_init();
        transfer->Deadline = Clock::now() + options_.TimeOut;
        transfer->Enough = options_.ProbeBytes;
        CURL* client = transfer->Client;
        for (const auto& [name, value] : probe.Headers) {
            transfer->Headers = curl_slist_append(transfer->Headers, (name + ": " + value).c_str());
        }
        curl_easy_setopt(client, CURLOPT_URL, probe.Link.c_str());
        // Lets Run find the TProbeTransfer again from the easy handle that libcurl reports as
        // done.
        curl_easy_setopt(client, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(client, CURLOPT_ERRORBUFFER, transfer->Error);
        curl_easy_setopt(client, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(client, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(client, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(client, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(client, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(client, CURLOPT_USERAGENT, "Vistrel/" VISTREL_VERSION);
        curl_easy_setopt(client, CURLOPT_HTTPHEADER, transfer->Headers);
        curl_easy_setopt(client, CURLOPT_WRITEFUNCTION, &TakeBody);
        curl_easy_setopt(client, CURLOPT_WRITEDATA, transfer.get());
        send(*transfer, true);
        active.push_back(std::move(transfer));
    };
    // What a finished request says; true when the address needs its GET next.
    auto judge = [&](TProbeTransfer& transfer, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(transfer.Client, CURLINFO_RESPONSE_CODE, &status);
        if (transfer.Head) {
            switch (result) {
            case CURLE_OK:
                // Only 404 and 410 count as proof that the address is gone. Any other status goes
                // on to the GET, so a 405 reply to HEAD still leads to a GET.
                if (status == 404 || status == 410) {
                    verdict(transfer.Index, TStreamState::Fails, StatusReason(status));
                    return false;
                }
                // Stream servers often refuse HEAD (405, 403...) or answer it without meaning.
                return true;
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_TOO_MANY_REDIRECTS:
                verdict(transfer.Index, TStreamState::Fails, ReasonOf(transfer, result));
                return false;
            default:
                // Servers that stumble over HEAD may still answer GET.
                return true;
            }
        }
        // The GET's verdict. An error status fails the address. Reaching Enough counts as playing
        // even though TakeBody aborted the transfer. A complete transfer with some body also
        // plays. A complete one with no body fails as "got nothing". Any other libcurl error fails
        // with its own message.
        const bool enough = transfer.Received >= transfer.Enough;
        if (status >= 400) {
            verdict(transfer.Index, TStreamState::Fails, StatusReason(status));
        } else if (enough || (result == CURLE_OK && transfer.Received > 0)) {
            verdict(transfer.Index, TStreamState::Plays, {});
        } else if (result == CURLE_OK) {
            verdict(transfer.Index, TStreamState::Fails, curl_easy_strerror(CURLE_GOT_NOTHING));
        } else {
            verdict(transfer.Index, TStreamState::Fails, ReasonOf(transfer, result));
        }
        return false;
    };

    while (!cancelled_) {
        while (!cancelled_ && active.size() < static_cast<std::size_t>(options_.Parallel) &&
               next < probes_.size()) {
            start(next++);
        }
        // All started transfers are done and no address is left to start, so Run leaves the loop
        // without being cancelled.
        if (active.empty()) {
            break;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int waiting = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &waiting)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* client = message->easy_handle;
            const CURLcode result = message->data.result;
            TProbeTransfer* transfer = nullptr;
            curl_easy_getinfo(client, CURLINFO_PRIVATE, &transfer);
            // A handle must leave the multi handle before it can be added again for the GET, or
            // before its transfer is destroyed.
            curl_multi_remove_handle(multi, client);
            if (judge(*transfer, result)) {
                transfer->Received = 0;
                send(*transfer, false);
            } else {
                active.remove_if([transfer](const auto& item) { return item.get() == transfer; });
            }
        }
        if (!cancelled_) {
            // Waits at most 250 ms for activity; Cancel's wakeup ends the wait early.
            curl_multi_poll(multi, nullptr, 0, 250, nullptr);
        }
    }
    // Removed from the multi handle before clear() destroys the transfers and frees their easy
    // handles.
    for (const auto& transfer : active) {
        curl_multi_remove_handle(multi, transfer->Client);
    }
    active.clear();
    if (onFinished_) {
        // Called on every ending, cancelled or not, after the last verdict.
        onFinished_(cancelled_);
    }
}

} // namespace vistrel
