/*
 * Tests a stream checker that probes a list of addresses on its own thread, reports a verdict per
 * address index through one callback and the end of the run through another. A local HTTP server
 * plays streams, a playlist, error statuses, a silent peer, a slow trickle and redirects.
 * TVerdicts gathers the callbacks under its mutex, and the test thread waits on its condition
 * variable with a bound before it reads anything. The tests check each verdict's state and reason,
 * the order of HEAD and GET requests, the probes' own headers, a limit of four checks at once, and
 * that cancelling ends the run quickly and without verdicts.
 */
#include "services/StreamChecker.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using test::HttpRequest;
using test::HttpResponse;
using test::LocalHttpServer;

// Collects what a checker reports, from its thread, and waits for its end with a bound.
class TVerdicts {
public:
    // The callback appends each verdict under its probe index, so a second verdict for one address
    // shows as a vector of size two instead of replacing the first.
    TStreamChecker::TVerdictEvent OnVerdict() {
        return [this](std::size_t index, const TStreamVerdict& verdict) {
            std::lock_guard lock(mutex_);
            verdicts_[index].push_back(verdict);
        };
    }
    // Counts end reports and keeps the last cancel flag, then wakes WaitForEnd; the count lets a
    // test require exactly one end.
    TStreamChecker::TFinishedEvent OnFinished() {
        return [this](bool cancelled) {
            std::lock_guard lock(mutex_);
            ++finished_;
            cancelled_ = cancelled;
            changed_.notify_all();
        };
    }
    // Returns false if no end arrives within the bound; the predicate also covers an end that came
    // before the wait began, and spurious wake-ups.
    bool WaitForEnd(std::chrono::seconds bound = 20s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return finished_ > 0; });
    }
    // Returns a copy taken under the lock, so the caller reads it without holding the mutex.
    std::map<std::size_t, std::vector<TStreamVerdict>> Verdicts() {
        std::lock_guard lock(mutex_);
        return verdicts_;
    }
    int Finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    bool Cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // A std::map keyed by probe index, so results[index] on an index without a verdict yields an
    // empty vector instead of failing.
    std::map<std::size_t, std::vector<TStreamVerdict>> verdicts_;
    int finished_ = 0;
    bool cancelled_ = false;
};

// The body is the given number of identical bytes, labelled as MPEG transport stream; Stream(0)
// gives a reply with headers but no data.
HttpResponse Stream(std::size_t bytes) {
    HttpResponse response;
    response.Body = std::string(bytes, '\x47');
    response.Headers = {{"Content-Type", "video/mp2t"}};
    return response;
}

// The short body means a failure here comes from the status, not from a missing body.
HttpResponse Status(int status) {
    HttpResponse response;
    response.Status = status;
    response.Body = "no";
    return response;
}

// With an empty reasonPart any reason passes, because find("") returns 0.
struct CheckCase {
    const char* label;
    std::string target; // on the local server; a whole address when it has a scheme
    TStreamState expected;
    std::string reasonPart; // found in the reason of a failure
};

TEST(StreamChecker, TellsGoodDeadSlowAndRedirectedStreamsApart) {
    LocalHttpServer server;
    server.Serve("/good.ts", Stream(64 * 1024));
    server.Serve("/small.m3u8", [](const HttpRequest&) {
        HttpResponse playlist;
        playlist.Body = "#EXTM3U\n#EXTINF:10,\nsegment0.ts\n";
        return playlist;
    });
    // A 405 on HEAD must not make the stream count as dead, since GET still delivers 8192 bytes.
    server.Serve("/no-head.ts", [](const HttpRequest& request) {
        return request.Method == "HEAD" ? Status(405) : Stream(8192);
    });
    server.Serve("/gone", Status(410));
    server.Serve("/broken", Status(503));
    server.Serve("/empty", Stream(0));
    // Sends no headers and keeps the connection open, so only the checker's time-out can end the
    // request.
    HttpResponse silent = Stream(0);
    silent.SendHeaders = false;
    silent.HoldOpen = true;
    server.Serve("/silent", silent);
    // Headers at once, then a trickle far slower than the check's time-out allows.
    server.Serve("/trickle.ts", [](const HttpRequest& request) {
        // At 16 bytes every 200 ms the GET delivers about 80 bytes a second, so within the 1.5 s
        // time-out only about 112 of the 65536 bytes arrive.
        HttpResponse response = Stream(request.Method == "HEAD" ? 0 : 64 * 1024);
        response.ChunkSize = 16;
        response.ChunkDelay = 200ms;
        return response;
    });
    server.Serve("/moved-here.ts", Stream(8192));
    server.Redirect("/moved", "/moved-here.ts");
    // The redirect lands on a path that is not served, so the expected reason is the final 404,
    // not the 301.
    server.Redirect("/moved-to-nothing", "/missing", 301);

    // The position of a row in this array is the index its verdict is reported under.
    const CheckCase cases[] = {
        {"a stream that sends", "/good.ts", TStreamState::Plays, ""},
        {"a playlist shorter than the probe", "/small.m3u8", TStreamState::Plays, ""},
        {"a server that refuses HEAD but sends on GET", "/no-head.ts", TStreamState::Plays, ""},
        {"a redirect to a stream", "/moved", TStreamState::Plays, ""},
        {"not found", "/missing", TStreamState::Fails, "HTTP 404"},
        {"gone", "/gone", TStreamState::Fails, "HTTP 410"},
        {"a server error", "/broken", TStreamState::Fails, "HTTP 503"},
        {"a redirect to nothing", "/moved-to-nothing", TStreamState::Fails, "HTTP 404"},
        {"a stream without data", "/empty", TStreamState::Fails, "nothing"},
        {"a server that never answers", "/silent", TStreamState::Fails, "imed out"},
        {"a stream slower than the time-out", "/trickle.ts", TStreamState::Fails, "imed out"},
        {"a refused connection", "http://127.0.0.1:1/live.ts", TStreamState::Fails, "onnect"},
        {"an address no HTTP client can look at", "mms://127.0.0.1/live", TStreamState::NotChecked, ""},
    };
    // Targets without a scheme become addresses on the local server; the refused port 1 address
    // and the mms address pass unchanged. No probe here carries extra headers.
    std::vector<TStreamProbe> probes;
    for (const CheckCase& entry : cases) {
        probes.push_back(
            {entry.target.find("://") == std::string::npos ? server.Url(entry.target) : entry.target, {}});
    }

    TVerdicts verdicts;
    TStreamCheckOptions options;
    options.TimeOut = 1500ms;
    {
        // Constructing the checker starts the run; the block ends it after the end report, so the
        // checker is gone before the results are read.
        TStreamChecker checker(probes, verdicts.OnVerdict(), verdicts.OnFinished(), options);
        ASSERT_TRUE(verdicts.WaitForEnd());
    }
    EXPECT_FALSE(verdicts.Cancelled());
    EXPECT_EQ(verdicts.Finished(), 1);
    auto results = verdicts.Verdicts();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].label);
        // Each address gets exactly one verdict, not one per request made.
        ASSERT_EQ(results[index].size(), 1u);
        const TStreamVerdict& verdict = results[index].front();
        EXPECT_EQ(verdict.State, cases[index].expected) << verdict.Reason;
        EXPECT_NE(verdict.Reason.find(cases[index].reasonPart), std::string::npos) << verdict.Reason;
    }
    // HEAD first; the GET only where the HEAD left the question open.
    std::map<std::string, std::vector<std::string>> methods;
    // Groups the server's requests by target, in the order they arrived.
    for (const HttpRequest& request : server.Requests()) {
        methods[request.Target].push_back(request.Method);
    }
    // The HEAD alone does not settle whether data flows, so a GET follows.
    EXPECT_EQ(methods["/good.ts"], (std::vector<std::string>{"HEAD", "GET"}));
    EXPECT_EQ(methods["/no-head.ts"], (std::vector<std::string>{"HEAD", "GET"}));
    // The 410 on HEAD settles the verdict, so no GET is sent.
    EXPECT_EQ(methods["/gone"], (std::vector<std::string>{"HEAD"}));
    // Two HEADs reach /missing: one from its own probe and one from following /moved-to-nothing.
    EXPECT_EQ(methods["/missing"], (std::vector<std::string>{"HEAD", "HEAD"}));
}

TEST(StreamChecker, SendsTheChannelsOwnHeaders) {
    LocalHttpServer server;
    // Returns 403 unless both headers match exactly, so only the probe that carries them can play.
    server.Serve("/picky.ts", [](const HttpRequest& request) {
        const bool allowed = request.Header("User-Agent") == "SetTopBox/2.0" &&
                             request.Header("Referer") == "http://portal.test/";
        return allowed ? Stream(8192) : Status(403);
    });
    std::vector<TStreamProbe> probes = {
        {server.Url("/picky.ts"), {{"User-Agent", "SetTopBox/2.0"}, {"Referer", "http://portal.test/"}}},
        {server.Url("/picky.ts"), {}},
    };
    TVerdicts verdicts;
    {
        TStreamChecker checker(probes, verdicts.OnVerdict(), verdicts.OnFinished());
        ASSERT_TRUE(verdicts.WaitForEnd());
    }
    auto results = verdicts.Verdicts();
    ASSERT_EQ(results[0].size(), 1u);
    ASSERT_EQ(results[1].size(), 1u);
    EXPECT_EQ(results[0].front().State, TStreamState::Plays) << results[0].front().Reason;
    EXPECT_EQ(results[1].front().State, TStreamState::Fails);
    // The reason is exactly the status text, with nothing appended.
    EXPECT_EQ(results[1].front().Reason, "HTTP 403");
}

TEST(StreamChecker, LooksAtNoMoreThanFourAddressesAtOnce) {
    LocalHttpServer server;
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
    int most = 0;
    // Each GET waits (bounded) until four are under way, so that a fifth would show.
    server.Serve("/wait.ts", [&](const HttpRequest& request) {
        // HEAD is answered at once, so only GETs are counted as in flight.
        if (request.Method == "HEAD") {
            return Stream(0);
        }
        // Each GET raises the count and records the highest seen, then waits up to 500 ms for four
        // to be under way; a fifth running at once would push most to 5.
        std::unique_lock lock(mutex);
        ++inFlight;
        most = std::max(most, inFlight);
        changed.notify_all();
        changed.wait_for(lock, 500ms, [&] { return inFlight >= 4; });
        --inFlight;
        return Stream(8192);
    });
    // Twelve identical probes take three rounds of four under the limit.
    std::vector<TStreamProbe> probes(12, TStreamProbe{server.Url("/wait.ts"), {}});
    TVerdicts verdicts;
    {
        TStreamChecker checker(probes, verdicts.OnVerdict(), verdicts.OnFinished());
        ASSERT_TRUE(verdicts.WaitForEnd());
    }
    EXPECT_EQ(most, 4);
    // Every one of the twelve indexes received a verdict.
    EXPECT_EQ(verdicts.Verdicts().size(), 12u);
}

TEST(StreamChecker, CancelEndsAtOnceWithoutFurtherVerdicts) {
    LocalHttpServer server;
    HttpResponse silent = Stream(0);
    silent.SendHeaders = false;
    silent.HoldOpen = true;
    server.Serve("/silent", silent);
    // Six probes against a server that never answers: four start, and two are still waiting when
    // Cancel is called.
    std::vector<TStreamProbe> probes(6, TStreamProbe{server.Url("/silent"), {}});
    TVerdicts verdicts;
    TStreamChecker checker(probes, verdicts.OnVerdict(), verdicts.OnFinished());
    // Wait until the first requests have arrived, then cancel well within the 5 s time-out.
    const auto start = std::chrono::steady_clock::now();
    // Polls until four requests have arrived, giving up after 10 s.
    while (server.Requests().size() < 4 && std::chrono::steady_clock::now() - start < 10s) {
        std::this_thread::yield();
    }
    ASSERT_EQ(server.Requests().size(), 4u);
    const auto cancelledAt = std::chrono::steady_clock::now();
    checker.Cancel();
    ASSERT_TRUE(verdicts.WaitForEnd());
    // The end comes less than 2 s after Cancel, so the open requests were dropped and not left to
    // run into the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 2s);
    EXPECT_TRUE(verdicts.Cancelled());
    // Neither the four running probes nor the two waiting ones produced a verdict.
    EXPECT_TRUE(verdicts.Verdicts().empty());
}

} // namespace
} // namespace vistrel
