/*
 * Tests TLogoFetcher, which fetches logo addresses on background threads, passes the bytes to a
 * converter and records the result in a TLogoCache. The fixture gives the cache an adjustable
 * clock in now_ and gives the fetcher a callback that records each address once it is handled;
 * WaitFetched polls that record. Cases cover which answers count as failed, the pause before a
 * failed logo is asked for again, revalidation of a stale logo with its ETag and Last-Modified, a
 * limit of four requests at once, and cancelling fetches for addresses that are no longer wanted.
 */
#include "core/LogoCache.h"
#include "services/LogoFetcher.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using State = TLogoCacheEntry::State;
using test::HttpRequest;
using test::HttpResponse;
using test::LocalHttpServer;
using namespace std::chrono_literals;

// Stands in for decoding: anything starting with "IMAGE" is an image, kept as "scaled:<bytes>".
std::string Convert(std::string_view bytes) {
    // rfind from position 0 only matches a prefix; an empty result tells the fetcher the bytes are
    // not an image.
    if (bytes.rfind("IMAGE", 0) != 0) {
        return {};
    }
    return "scaled:" + std::string(bytes);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

HttpResponse Body(std::string body) {
    HttpResponse response;
    response.Body = std::move(body);
    return response;
}

HttpResponse Slow(std::string body, std::chrono::milliseconds delay) {
    HttpResponse response = Body(std::move(body));
    response.ChunkSize = 1;
    response.ChunkDelay = delay;
    return response;
}

class LogoFetcherTest : public ::testing::Test {
protected:
    // The callback runs on fetching threads, so fetched_ is only touched under mutex_.
    std::unique_ptr<TLogoFetcher> MakeFetcher(TLogoFetchLimits limits = {}) {
        return std::make_unique<TLogoFetcher>(cache_, &Convert,
                                              [this](const std::string& url) {
                                                  std::lock_guard<std::mutex> lock(mutex_);
                                                  fetched_.push_back(url);
                                              },
                                              limits);
    }
    bool WaitFetched(const std::string& url) {
        return test::WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                return std::find(fetched_.begin(), fetched_.end(), url) != fetched_.end();
            },
            20s);
    }
    // Counts what the server received, which can differ from what the fetcher started once
    // redirects are involved.
    int RequestsFor(const std::string& target) const {
        const std::vector<HttpRequest> requests = server_.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                               [&](const HttpRequest& request) { return request.Target == target; }));
    }

    LocalHttpServer server_;
    test::TempDir dir_;
    // Read on the fetching threads.
    std::atomic<std::int64_t> now_{1'800'000'000};
    // Declared after dir_, so dir_ exists before the cache is built from its path; the cache reads
    // its time from now_.
    TLogoCache cache_{(dir_ / "logos").string(), TLogoCache::kDefaultLimitBytes, [this] { return now_.load(); }};
    std::mutex mutex_;
    std::vector<std::string> fetched_;
};

TEST_F(LogoFetcherTest, GoodLogosAreKeptAndEveryOtherAnswerCountsAsFailed) {
    server_.Serve("/good.png", Body("IMAGE good"));
    server_.Serve("/broken.png", Body("<html>not an image</html>"));
    // Over 3 MiB with a length announced; the unannounced copy below must be refused as well.
    server_.Serve("/huge.png", Body("IMAGE" + std::string(3 * 1024 * 1024, 'x')));
    HttpResponse hugeUnannounced = Body("IMAGE" + std::string(3 * 1024 * 1024, 'x'));
    hugeUnannounced.SendContentLength = false;
    server_.Serve("/huge-unannounced.png", hugeUnannounced);
    server_.Redirect("/moved.png", "/good.png");
    // A redirect out of http must fail even though the first request was plain http.
    server_.Redirect("/to-file.png", "file:///etc/hostname");
    server_.Serve("/silent.png", HttpResponse::Silent());
    struct Case {
        std::string url;
        State expected;
        std::string kept;
    } cases[] = {
        {server_.Url("/good.png"), State::Fresh, "scaled:IMAGE good"},
        {server_.Url("/moved.png"), State::Fresh, "scaled:IMAGE good"},
        {server_.Url("/broken.png"), State::Failed, ""},
        {server_.Url("/huge.png"), State::Failed, ""},
        {server_.Url("/huge-unannounced.png"), State::Failed, ""},
        {server_.Url("/missing.png"), State::Failed, ""},
        {server_.Url("/to-file.png"), State::Failed, ""},
        {server_.Url("/silent.png"), State::Failed, ""},
        {"file:///etc/hostname", State::Failed, ""},
        {"ftp://127.0.0.1/logo.png", State::Failed, ""},
    };
    TLogoFetchLimits limits;
    // A short time-out so the silent server ends as a failure within a second.
    limits.Timeout = 1s;
    auto fetcher = MakeFetcher(limits);
    std::vector<std::string> urls;
    for (const Case& c : cases) {
        urls.push_back(c.url);
    }
    fetcher->Want(urls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(WaitFetched(c.url));
        const TLogoCacheEntry entry = cache_.Look(c.url);
        EXPECT_EQ(entry.Status, c.expected);
        EXPECT_EQ(entry.File.empty() ? "" : ReadFile(entry.File), c.kept);
    }
    // 8 of the 10 addresses are http; the file and ftp addresses fail without a request.
    EXPECT_EQ(fetcher->RequestsStarted(), 8) << "only http addresses are asked for";
}

TEST_F(LogoFetcherTest, AFailedLogoIsNotAskedForAgainWithinADay) {
    auto fetcher = MakeFetcher();
    const std::string url = server_.Url("/missing.png");
    // The 404 marks the logo failed; the clock is not advanced, so the second Want falls within
    // the same day.
    fetcher->Want({url});
    ASSERT_TRUE(WaitFetched(url));
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher->Idle(); }, 20s));
    fetcher->Want({url});
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher->Idle(); }, 20s));
    EXPECT_EQ(RequestsFor("/missing.png"), 1);
}

TEST_F(LogoFetcherTest, AWeekOldLogoIsAskedForWithItsValidators) {
    int answers = 0;
    // Answers 304 when the request carries the ETag it gave out; answers counts only full replies.
    server_.Serve("/logo.png", [&](const HttpRequest& request) {
        HttpResponse response;
        if (request.Header("If-None-Match") == "\"v1\"") {
            response.Status = 304;
            return response;
        }
        ++answers;
        response.Body = "IMAGE v1";
        response.Headers = {{"ETag", "\"v1\""}, {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}};
        return response;
    });
    auto fetcher = MakeFetcher();
    const std::string url = server_.Url("/logo.png");
    fetcher->Want({url});
    ASSERT_TRUE(WaitFetched(url));
    ASSERT_EQ(cache_.Look(url).Status, State::Fresh);

    // Moving the clock on by the refresh period makes the stored logo stale.
    now_ += TLogoCache::kRefreshSeconds;
    ASSERT_EQ(cache_.Look(url).Status, State::Stale);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared so WaitFetched waits for the second fetch rather than seeing the first.
        fetched_.clear();
    }
    fetcher->Want({url});
    ASSERT_TRUE(WaitFetched(url));
    const std::vector<HttpRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(requests[1].Header("If-Modified-Since"), "Tue, 01 Dec 2026 10:00:00 GMT");
    // The second request got a 304, yet the entry becomes fresh again and keeps the first
    // converted file.
    EXPECT_EQ(answers, 1);
    const TLogoCacheEntry entry = cache_.Look(url);
    EXPECT_EQ(entry.Status, State::Fresh);
    EXPECT_EQ(ReadFile(entry.File), "scaled:IMAGE v1");
}

TEST_F(LogoFetcherTest, AtMostFourRequestsRunAtOnce) {
    std::mutex countMutex;
    int running = 0;
    int most = 0;
    for (int i = 0; i < 10; ++i) {
        // Each request counts as running from when the server sees it, and most keeps the highest
        // count reached.
        server_.Serve("/" + std::to_string(i) + ".png", [&](const HttpRequest&) {
            {
                std::lock_guard<std::mutex> lock(countMutex);
                most = std::max(most, ++running);
            }
            // Five bytes at 20 ms each keep each request open for about 100 ms, so requests
            // overlap.
            return Slow("IMAGE", 20ms);
        });
    }
    // Counts a request as running until its logo is kept.
    auto fetcher = std::make_unique<TLogoFetcher>(cache_, &Convert, [&](const std::string&) {
        std::lock_guard<std::mutex> lock(countMutex);
        --running;
    });
    std::vector<std::string> urls;
    for (int i = 0; i < 10; ++i) {
        urls.push_back(server_.Url("/" + std::to_string(i) + ".png"));
    }
    fetcher->Want(urls);
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher->Idle() && fetcher->RequestsStarted() == 10; }, 20s));
    std::lock_guard<std::mutex> lock(countMutex);
    // With default limits the count reaches four and no higher.
    EXPECT_EQ(most, 4);
    for (const std::string& url : urls) {
        EXPECT_EQ(cache_.Look(url).Status, State::Fresh) << url;
    }
}

TEST_F(LogoFetcherTest, AddressesNoLongerWantedAreDroppedAndTheirFetchesCancelled) {
    for (int i = 0; i < 10; ++i) {
        // 15 bytes at one byte a second: each of these logos would take about 15 s.
        server_.Serve("/slow" + std::to_string(i) + ".png", Slow("IMAGE slow logo", 1s));
    }
    server_.Serve("/near.png", Body("IMAGE near"));
    auto fetcher = MakeFetcher();
    std::vector<std::string> slow;
    for (int i = 0; i < 10; ++i) {
        slow.push_back(server_.Url("/slow" + std::to_string(i) + ".png"));
    }
    fetcher->Want(slow);
    // Four requests reach the server, the most allowed at once, while the other six wait.
    ASSERT_TRUE(test::WaitUntil([&] { return server_.Requests().size() == 4; }, 20s));
    const auto cancelledAt = std::chrono::steady_clock::now();
    // The wanted list is replaced by a single address, so the four running slow fetches are
    // cancelled and the six queued ones dropped.
    fetcher->Want({server_.Url("/near.png")});
    ASSERT_TRUE(WaitFetched(server_.Url("/near.png")));
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher->Idle(); }, 20s));
    // Cancelled long before a 15-byte logo at a byte a second could have arrived.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 10s);
    // 5 is the four slow requests already started plus the one for near.png.
    EXPECT_EQ(fetcher->RequestsStarted(), 5);
    for (int i = 4; i < 10; ++i) {
        EXPECT_EQ(RequestsFor("/slow" + std::to_string(i) + ".png"), 0) << i;
    }
    // A cancelled fetch is no failure: the logo is fetched once it is wanted again.
    for (const std::string& url : slow) {
        EXPECT_EQ(cache_.Look(url).Status, State::Missing) << url;
    }
}

TEST_F(LogoFetcherTest, ALogoWantedAgainWhileItsCancelIsUnderWayIsStillFetched) {
    // Ten bytes at 50 ms keep the fetch running for about half a second, time enough to withdraw
    // and want it again.
    server_.Serve("/back.png", Slow("IMAGE back", 50ms));
    auto fetcher = MakeFetcher();
    const std::string url = server_.Url("/back.png");
    fetcher->Want({url});
    ASSERT_TRUE(test::WaitUntil([&] { return server_.Requests().size() == 1; }, 20s));
    // Scrolled away and straight back.
    fetcher->Want({});
    fetcher->Want({url});
    ASSERT_TRUE(WaitFetched(url));
    EXPECT_EQ(cache_.Look(url).Status, State::Fresh);
}

} // namespace
} // namespace vistrel
