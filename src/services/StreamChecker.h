#pragma once

#include "services/StreamCheck.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel {

// One stream address to look at, with the HTTP headers its channel asks for (user agent,
// referrer...), sent as given.
struct TStreamProbe {
    std::string Link;
    std::vector<std::pair<std::string, std::string>> Headers;
};

enum class TStreamState {
    Plays,      // the server sends data for the address
    Fails,      // refused, not found, timed out...: Reason says what
    NotChecked, // not an http or https address; nothing is known
};

struct TStreamVerdict {
    TStreamState State = TStreamState::NotChecked;
    // The HTTP client's own account, or "HTTP <status>"; untranslated.
    std::string Reason;
};

struct TStreamCheckOptions {
    // Addresses looked at together.
    int Parallel = 4;
    // For the whole look at one address, both requests together.
    std::chrono::milliseconds TimeOut{5000};
    // What the GET takes before it counts the stream as sending.
    std::size_t ProbeBytes = 4096;
};

// Looks at stream addresses in the background, a few at once: a HEAD request first, then a GET
// of a few kilobytes unless the HEAD already showed the address dead (no connection, 404, 410,
// time-out). Redirects are followed. The handlers run on the checker's own thread; the finish
// handler comes last, once, also after Cancel. The destructor cancels and waits for the thread.
class TStreamChecker : public IStreamCheck {
public:
    using TVerdictEvent = std::function<void(std::size_t index, const TStreamVerdict& verdict)>;
    using TFinishedEvent = std::function<void(bool cancelled)>;

    TStreamChecker(std::vector<TStreamProbe> probes, TVerdictEvent onVerdict, TFinishedEvent onFinished,
                   TStreamCheckOptions options = {});
    ~TStreamChecker() override;
    TStreamChecker(const TStreamChecker&) = delete;
    TStreamChecker& operator=(const TStreamChecker&) = delete;

    // Stops as soon as the transfers under way can be dropped; no verdict follows.
    void Cancel() override;

private:
    void Run();

    std::vector<TStreamProbe> probes_;
    TVerdictEvent onVerdict_;
    TFinishedEvent onFinished_;
    TStreamCheckOptions options_;
    std::atomic<bool> cancelled_{false};
    // libcurl's multi handle, made before the thread starts and freed after it ends, so that
    // Cancel can wake it from any thread.
    void* multi_ = nullptr;
    std::thread thread_;
};

} // namespace vistrel
