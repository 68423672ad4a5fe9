/*
 * Tests THttpService against a local server: Get returns a body or throws EHttpError with a status
 * and message, and Download appends a body to a stream while reporting progress. Redirect chains
 * check that 15 hops are followed and 16 are refused, and that a redirect to another scheme fails.
 * Download cases check where the stream is left on success, on a cut transfer and on an error
 * status, and that an exception from the progress handler passes through unchanged. Further cases
 * cover the idle time-out, which ends only quiet transfers, and one service used from four threads
 * at once.
 */
#include "services/HttpError.h"
#include "services/HttpService.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

using test::HttpResponse;
using test::LocalHttpServer;
using Progress = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Builds a response carrying only a body, leaving every other field at its default.
HttpResponse Body(std::string body) {
    HttpResponse response;
    response.Body = std::move(body);
    return response;
}

// A body large enough to arrive in several blocks.
std::string LargeBody() {
    // Each line is about 28 bytes, so roughly 10,000 lines pass the 300,000-byte mark and the body
    // spans many blocks.
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) {
        body += "line " + std::to_string(i) + " of the program file\n";
    }
    return body;
}

// Serves a chain of `hops` redirects ending at /target, starting at /hop0.
void ServeRedirectChain(LocalHttpServer& server, int hops) {
    // For three hops: /hop0 gives a relative 302 to /hop1, /hop1 an absolute 301 to /hop2, and
    // /hop2 a relative 301 to /target.
    for (int i = 0; i < hops; ++i) {
        std::string next = i + 1 == hops ? "/target" : "/hop" + std::to_string(i + 1);
        // Alternate relative and absolute locations and the redirect kinds.
        server.Redirect("/hop" + std::to_string(i), i % 2 == 0 ? next : server.Url(next),
                        i % 3 == 0 ? 302 : 301);
    }
}

TEST(HttpServiceGet, ReturnsTheBodyOfWhatTheServerAnswers) {
    LocalHttpServer server;
    server.Serve("/doc", Body("<update><version>1.0</version></update>"));
    server.Serve("/empty", Body(""));
    HttpResponse unsized = Body("sent until the connection closes");
    unsized.SendContentLength = false;
    server.Serve("/unsized", unsized);
    // The length is passed explicitly so the embedded NUL byte stays in the string.
    server.Serve("/binary", Body(std::string("a\0b\xff\r\n", 6)));
    server.Serve("/target", Body("found at the end"));
    // 15 hops is the most the service must follow.
    ServeRedirectChain(server, 15);
    server.Redirect("/short", "/target", 307);

    struct Case {
        const char* Target;
        std::string Expected;
    };
    const Case cases[] = {
        {"/doc", "<update><version>1.0</version></update>"},
        {"/empty", ""},
        {"/unsized", "sent until the connection closes"},
        {"/binary", std::string("a\0b\xff\r\n", 6)},
        {"/short", "found at the end"},
        {"/hop0", "found at the end"}, // exactly 15 redirects
    };
    // One service is reused for every case, so calls must not leave state that affects the next
    // one.
    THttpService http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        EXPECT_EQ(http.Get(server.Url(c.Target)), c.Expected);
    }
}

TEST(HttpServiceGet, RaisesTheClientsErrorText) {
    LocalHttpServer server;
    HttpResponse missing;
    missing.Status = 404;
    missing.Body = "no such page";
    server.Serve("/missing", missing);
    HttpResponse broken;
    broken.Status = 500;
    // An error status with an empty body still has to produce a message naming the status.
    server.Serve("/broken", broken);
    server.Serve("/target", Body("unreachable"));
    // 16 hops is one more than is followed, so /target is never reached.
    ServeRedirectChain(server, 16);
    // A redirect to itself never ends and has to be stopped by the same redirect count.
    server.Redirect("/loop", "/loop");
    server.Redirect("/to-file", "file:///etc/passwd");

    std::string refusedUrl;
    {
        // The server is destroyed at the end of this block, leaving an address with nothing
        // listening on it.
        LocalHttpServer gone;
        refusedUrl = gone.Url("/doc");
    }

    struct Case {
        std::string Url;
        // 0 where no HTTP status was received.
        long Status;
        const char* MessagePart;
    };
    const Case cases[] = {
        {server.Url("/missing"), 404, "404"},
        {server.Url("/broken"), 500, "500"},
        {server.Url("/hop0"), 0, "redirects"}, // 16 redirects, one too many
        {server.Url("/loop"), 0, "redirects"},
        {server.Url("/to-file"), 0, "file"}, // a redirect may not leave http
        {refusedUrl, 0, "connect"},
        {"ftp://127.0.0.1/file", 0, "ftp"},
        {"", 0, "URL"},
    };
    THttpService http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        // Only EHttpError is caught; any other exception escapes and fails the test.
        try {
            std::string body = http.Get(c.Url);
            ADD_FAILURE() << "no error; body: " << body;
        } catch (const EHttpError& error) {
            EXPECT_EQ(error.Status(), c.Status);
            EXPECT_NE(error.Message().find(c.MessagePart), std::string::npos) << error.Message();
        }
    }
}

TEST(HttpServiceDownload, WritesTheBodyAfterWhatTheStreamHeldAndReportsProgress) {
    const std::string body = LargeBody();
    LocalHttpServer server;
    HttpResponse sized = Body(body);
    // About eight blocks of 40,000 bytes, so several progress reports are expected.
    sized.ChunkSize = 40000; // several blocks, each reported
    server.Serve("/sized", sized);
    HttpResponse unsized = sized;
    unsized.SendContentLength = false;
    server.Serve("/unsized", unsized);
    server.Serve("/target", Body(body));
    server.Redirect("/moved", "/target");

    struct Case {
        const char* Target;
        bool Observe;
        bool TotalKnown;
    };
    const Case cases[] = {
        {"/sized", true, true},
        {"/unsized", true, false},
        {"/moved", true, true},
        {"/sized", false, true}, // nobody listens for progress
    };
    THttpService http;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + (c.Observe ? " observed" : " unobserved"));
        std::stringstream destination;
        // Text already in the stream must stay ahead of the body: Download appends rather than
        // rewriting the stream.
        destination << "kept";
        Progress progress;
        THttpProgressEvent onProgress;
        // Unobserved cases pass an empty handler, which the download must tolerate.
        if (c.Observe) {
            onProgress = [&](std::int64_t received, std::int64_t total) {
                progress.emplace_back(received, total);
            };
        }
        http.Download(server.Url(c.Target), destination, onProgress);

        EXPECT_EQ(destination.str(), "kept" + body);
        EXPECT_TRUE(destination.good());
        // 4 is the length of "kept"; the put position must end exactly after the body.
        EXPECT_EQ(static_cast<size_t>(destination.tellp()), 4 + body.size());
        if (!c.Observe) {
            continue;
        }
        ASSERT_GE(progress.size(), 2u);
        // When no length is announced the total is reported as 0.
        const std::int64_t expectedTotal = c.TotalKnown ? static_cast<std::int64_t>(body.size()) : 0;
        std::int64_t previous = 0;
        for (const auto& [received, total] : progress) {
            // Each report must carry more bytes than the one before it.
            EXPECT_GT(received, previous);
            EXPECT_EQ(total, expectedTotal);
            previous = received;
        }
        EXPECT_EQ(progress.back().first, static_cast<std::int64_t>(body.size()));
    }
}

TEST(HttpServiceDownload, FailureLeavesWhatHadArrived) {
    const std::string body = LargeBody();
    LocalHttpServer server;
    HttpResponse cut = Body(body);
    // Half the body is sent and then the connection is closed.
    cut.BodyBytesSent = body.size() / 2;
    server.Serve("/cut", cut);
    HttpResponse missing;
    missing.Status = 404;
    missing.Body = "error page";
    server.Serve("/missing", missing);

    struct Case {
        const char* Target;
        long Status;
        std::string Left;
    };
    const Case cases[] = {
        {"/cut", 0, body.substr(0, body.size() / 2)}, {"/missing", 404, ""}, // an error page is not the file
    };
    THttpService http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        std::stringstream destination;
        Progress progress;
        try {
            http.Download(server.Url(c.Target), destination, [&](std::int64_t received, std::int64_t total) {
                progress.emplace_back(received, total);
            });
            ADD_FAILURE() << "no error";
        } catch (const EHttpError& error) {
            EXPECT_EQ(error.Status(), c.Status);
            EXPECT_FALSE(error.Message().empty());
        }
        EXPECT_EQ(destination.str(), c.Left);
        if (!c.Left.empty()) {
            ASSERT_FALSE(progress.empty());
            // The last report matches exactly what was written before the failure.
            EXPECT_EQ(progress.back().first, static_cast<std::int64_t>(c.Left.size()));
        }
    }
}

TEST(HttpServiceDownload, ProgressHandlerErrorEndsTheTransferUnchanged) {
    LocalHttpServer server;
    HttpResponse slow = Body(LargeBody());
    // 1000-byte blocks 1 ms apart make sure more than two reports would come if the transfer went
    // on.
    slow.ChunkSize = 1000;
    slow.ChunkDelay = std::chrono::milliseconds(1);
    server.Serve("/file", slow);
    THttpService http;
    std::stringstream destination;
    int calls = 0;
    EXPECT_THROW(http.Download(server.Url("/file"), destination,
                               [&](std::int64_t, std::int64_t) {
                                   if (++calls == 2) {
                                       throw std::logic_error("the window is gone");
                                   }
                               }),
                 std::logic_error);
    // The handler is not called again after it throws, and its own exception type reaches the
    // caller instead of an EHttpError.
    EXPECT_EQ(calls, 2);
}

// A connection that goes quiet ends the call after the idle time; one that keeps trickling does not.
TEST(HttpServiceDownload, IdleTimeOutEndsOnlyQuietTransfers) {
    const std::string body = LargeBody();
    LocalHttpServer server;
    // Sends nothing at all after the request arrives.
    server.Serve("/silent", HttpResponse::Silent());
    HttpResponse stalled = Body(body);
    // Sends 1000 bytes and then keeps the connection open without sending more.
    stalled.BodyBytesSent = 1000;
    stalled.HoldOpen = true;
    server.Serve("/stalled", stalled);
    HttpResponse trickle = Body(std::string(300, 't'));
    trickle.ChunkSize = 10;
    trickle.ChunkDelay = std::chrono::milliseconds(100); // 3 s in all, far past the idle time
    server.Serve("/trickle", trickle);

    struct Case {
        const char* Target;
        bool Fails;
        size_t Left;
    };
    const Case cases[] = {
        {"/silent", true, 0},
        {"/stalled", true, 1000},
        {"/trickle", false, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        // Run on its own thread so a call that never ends can be detected instead of hanging the
        // test.
        auto call = std::async(std::launch::async, [&] {
            // One second of idle time, well under the three seconds the trickle takes in all.
            THttpService http(std::chrono::seconds(1));
            std::stringstream destination;
            bool failed = false;
            try {
                http.Download(server.Url(c.Target), destination, nullptr);
            } catch (const EHttpError& error) {
                failed = true;
                EXPECT_EQ(error.Status(), 0);
            }
            return std::make_pair(failed, destination.str().size());
        });
        if (call.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the call did not end";
            // Stopping the server ends the stuck call so get() below can return.
            server.Stop();
        }
        auto [failed, left] = call.get();
        EXPECT_EQ(failed, c.Fails);
        EXPECT_EQ(left, c.Left);
    }
}

TEST(HttpServiceGet, CallsFromSeveralThreadsAtOnce) {
    LocalHttpServer server;
    for (int i = 0; i < 4; ++i) {
        server.Serve("/doc" + std::to_string(i), Body("document " + std::to_string(i)));
    }
    THttpService http;
    std::vector<std::future<int>> workers;
    for (int i = 0; i < 4; ++i) {
        // Each worker makes 10 calls on the shared service and counts the ones that return its own
        // document.
        workers.push_back(std::async(std::launch::async, [&, i] {
            int right = 0;
            for (int round = 0; round < 10; ++round) {
                right += http.Get(server.Url("/doc" + std::to_string(i))) == "document " + std::to_string(i);
            }
            return right;
        }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), 10);
    }
}

} // namespace
} // namespace vistrel
