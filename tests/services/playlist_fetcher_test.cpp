/*
 * Tests TPlaylistFetcher::Fetch, which downloads a playlist with a size limit, a cancel flag and a
 * progress handler, and returns the bytes together with the address reached after redirects.
 * Failures come out as EHttpError with a status, as EHttpTooLarge carrying the limit, or as
 * EHttpCancelled. The cases cover the redirect limit, an error status, bodies over the limit with
 * and without an announced length, progress reports, the room kept for a large body, and
 * cancelling a silent or stalled server well before the time-out.
 */
#include "services/HttpError.h"
#include "services/PlaylistFetcher.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace vistrel {
namespace {

using test::HttpResponse;
using test::LocalHttpServer;
using namespace std::chrono_literals;

// A one-entry M3U list; the entry's address on port 1 is never fetched here.
const std::string kPlaylist = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:1/one\n";

HttpResponse Body(std::string body) {
    HttpResponse response;
    response.Body = std::move(body);
    return response;
}

// Waits, within a bound, until the server has seen a request for the target.
bool WaitForRequest(const LocalHttpServer& server, const std::string& target) {
    // Polls the server's request log, yielding between checks, for at most 20 seconds.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& request : server.Requests()) {
            if (request.Target == target) {
                return true;
            }
        }
        std::this_thread::yield();
    }
    return false;
}

TEST(PlaylistFetcher, FetchesThroughRedirectsAndReportsFailures) {
    LocalHttpServer server;
    server.Serve("/list.m3u", Body(kPlaylist));
    server.Redirect("/moved.m3u", "/list.m3u", 301);
    // /loop0 through /loop15 each point to the next one, and /loop16 ends at the list: from /loop0
    // that is 17 redirects.
    for (int hop = 0; hop < 16; ++hop) {
        server.Redirect("/loop" + std::to_string(hop), "/loop" + std::to_string(hop + 1));
    }
    server.Redirect("/loop16", "/list.m3u");
    // /fifteen to /loop3, /loop3 through /loop16, then on to the list makes exactly 15 redirects.
    server.Redirect("/fifteen", "/loop3");
    // 4096 bytes, over the 1000-byte limit given to the fetcher below.
    HttpResponse large = Body(std::string(4096, '#'));
    server.Serve("/large.m3u", large);
    HttpResponse largeUnsized = large;
    largeUnsized.SendContentLength = false;
    server.Serve("/large-unsized.m3u", largeUnsized);

    struct Case {
        const char* Target;
        bool Succeeds;
        long Status;
        bool TooLarge;
        // Where the playlist came from, after the redirects.
        const char* From;
    };
    const Case cases[] = {
        {"/list.m3u", true, 0, false, "/list.m3u"},
        {"/moved.m3u", true, 0, false, "/list.m3u"},
        // 15 redirects are followed, the 16th is not.
        {"/fifteen", true, 0, false, "/list.m3u"},
        {"/loop0", false, 0, false, ""},
        {"/missing.m3u", false, 404, false, ""},
        {"/large.m3u", false, 0, true, ""},
        {"/large-unsized.m3u", false, 0, true, ""},
    };
    // The second argument is the byte limit, which the too-large errors report back as MaxBytes.
    TPlaylistFetcher fetcher(5s, 1000);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Target);
        std::atomic<bool> cancelled{false};
        if (item.Succeeds) {
            const TFetchedPlaylist fetched = fetcher.Fetch(server.Url(item.Target), cancelled, {});
            EXPECT_EQ(fetched.bytes, kPlaylist);
            // The address returned is where the redirects ended, not the one asked for.
            EXPECT_EQ(fetched.address, server.Url(item.From));
            continue;
        }
        try {
            fetcher.Fetch(server.Url(item.Target), cancelled, {});
            ADD_FAILURE() << "fetched";
        } catch (const EHttpTooLarge& error) {
            EXPECT_TRUE(item.TooLarge) << error.what();
            EXPECT_EQ(error.MaxBytes(), 1000);
        } catch (const EHttpError& error) {
            EXPECT_FALSE(item.TooLarge) << error.what();
            // 404 for the missing list, and 0 for too many redirects, where no status applies.
            EXPECT_EQ(error.Status(), item.Status) << error.what();
            EXPECT_NE(std::string(error.what()), "");
        }
    }
}

TEST(PlaylistFetcher, ReportsProgressAsTheBodyArrives) {
    LocalHttpServer server;
    // 64 KiB in four 16 KiB blocks 10 ms apart, so several reports are expected.
    HttpResponse chunked = Body(std::string(64 * 1024, 'x'));
    chunked.ChunkSize = 16 * 1024;
    chunked.ChunkDelay = 10ms;
    server.Serve("/slow.m3u", chunked);
    TPlaylistFetcher fetcher(5s);
    std::atomic<bool> cancelled{false};
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    const std::string body = fetcher.Fetch(server.Url("/slow.m3u"), cancelled,
                                           [&](std::int64_t received, std::int64_t total) {
                                               steps.emplace_back(received, total);
                                           }).bytes;
    EXPECT_EQ(body.size(), 64u * 1024);
    ASSERT_GE(steps.size(), 2u);
    // The last report gives the full size both as received and as the announced total.
    EXPECT_EQ(steps.back(), std::make_pair(std::int64_t(64 * 1024), std::int64_t(64 * 1024)));
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i].first, steps[i - 1].first);
    }
}

// A large list arrives whole in pieces, and when the server announces its length the bytes are kept
// in one piece of that length instead of a buffer that grew by doubling.
TEST(PlaylistFetcher, ALargeBodyArrivesWholeInRoomOfItsAnnouncedLength) {
    LocalHttpServer server;
    std::string text;
    // Just over 3 MiB: 3,145,735 bytes or a little more, so the body arrives in many 256 KiB
    // blocks.
    for (int entry = 0; text.size() < 3 * 1024 * 1024 + 7; ++entry) {
        text +=
            "#EXTINF:-1," + std::to_string(entry) + "\nhttp://127.0.0.1:1/" + std::to_string(entry) + "\n";
    }
    HttpResponse sized = Body(text);
    sized.ChunkSize = 256 * 1024;
    server.Serve("/sized.m3u", sized);
    HttpResponse unsized = sized;
    unsized.SendContentLength = false;
    server.Serve("/unsized.m3u", unsized);
    TPlaylistFetcher fetcher(5s);
    std::atomic<bool> cancelled{false};

    const std::string fromSized = fetcher.Fetch(server.Url("/sized.m3u"), cancelled, {}).bytes;
    EXPECT_EQ(fromSized, text);
    // A buffer grown by doubling would likely reach 4 MiB, about 1 MiB past the body, so this
    // bounds the spare room to under 64 KiB.
    EXPECT_LT(fromSized.capacity(), text.size() + 64 * 1024);
    // Without a length the body still has to arrive whole; only its room is left unchecked.
    EXPECT_EQ(fetcher.Fetch(server.Url("/unsized.m3u"), cancelled, {}).bytes, text);
}

// A server that sends nothing at all, and one that stops half-way: cancel ends either well
// before the idle time-out.
TEST(PlaylistFetcher, CancelEndsAFetchFromASilentOrStalledServer) {
    LocalHttpServer server;
    server.Serve("/silent.m3u", HttpResponse::Silent());
    HttpResponse stalled = Body(kPlaylist + kPlaylist);
    stalled.BodyBytesSent = kPlaylist.size();
    stalled.HoldOpen = true;
    server.Serve("/stalled.m3u", stalled);

    for (const char* target : {"/silent.m3u", "/stalled.m3u"}) {
        SCOPED_TRACE(target);
        // A 60-second time-out, so only the cancel flag can end the fetch quickly.
        TPlaylistFetcher fetcher(60s);
        std::atomic<bool> cancelled{false};
        const auto started = std::chrono::steady_clock::now();
        auto fetch = std::async(std::launch::async, [&] {
            return fetcher.Fetch(server.Url(target), cancelled, {});
        });
        // Cancelling only once the request has reached the server makes sure the fetch is blocked
        // in the transfer.
        ASSERT_TRUE(WaitForRequest(server, target));
        cancelled = true;
        ASSERT_EQ(fetch.wait_for(20s), std::future_status::ready);
        EXPECT_THROW(fetch.get(), EHttpCancelled);
        // The total bound sits far below the 60-second time-out, so the fetch ended because of the
        // cancel.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    }
}

} // namespace
} // namespace vistrel
