/*
 * Exercises how the logo presenter picks which row logos to ask for and how it reports them to the
 * view. Each test wires a presenter to a view, a cache in a temporary folder and a fetcher. The
 * first tests use fakes that only record calls, so each expected wish list reads as row numbers.
 * The second fixture puts the real fetcher against a slow local server to check that scrolling and
 * turning logos off drop downloads that have not started.
 */
#include "core/LogoCache.h"
#include "presenters/LogoPresenter.h"
#include "services/LogoFetcher.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Records every list passed to Want; the tests compare the latest one through wishes.back(), so
// each ShowRows or SetEnabled is expected to end in exactly one Want.
class FakeFetcher : public ILogoFetcher {
public:
    void Want(std::vector<std::string> urls) override { wishes.push_back(std::move(urls)); }
    std::vector<std::vector<std::string>> wishes;
};

// Records each logo the view is told has changed and each on/off call, in order.
class FakeLogoView : public ILogoView {
public:
    void LogoChanged(const std::string& url) override { changed.push_back(url); }
    void LogosShown(bool shown) override { shownCalls.push_back(shown); }
    std::vector<std::string> changed;
    std::vector<bool> shownCalls;
};

// "L<row>" for each row, with the rows in `without` having no logo.
std::vector<std::string> Rows(int count, std::vector<int> without = {}) {
    std::vector<std::string> logos;
    for (int row = 0; row < count; ++row) {
        const bool none = std::find(without.begin(), without.end(), row) != without.end();
        logos.push_back(none ? "" : "http://logos.example/L" + std::to_string(row));
    }
    return logos;
}

// Builds the same addresses Rows gives, for just the listed rows and in the listed order, so an
// expected wish reads as row numbers.
std::vector<std::string> Urls(std::vector<int> rows) {
    std::vector<std::string> urls;
    for (int row : rows) {
        urls.push_back("http://logos.example/L" + std::to_string(row));
    }
    return urls;
}

// Each test gets a fresh temporary folder, so the cache starts empty and nothing carries over
// between tests.
class LogoPresenterTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    TLogoCache cache_{(dir_ / "logos").string()};
    FakeFetcher fetcher_;
    FakeLogoView view_;
};

// Traced for the first case: rows 8 to 10 are in view, the three rows below (11 to 13) follow,
// then the three above, nearest first (7, 6, 5). With "headers fill most of the view", one row (2)
// is in view, but four rows below (3 to 6) are still wanted, because screen, not visible, sets how
// far to look.
TEST_F(LogoPresenterTest, WantsTheVisibleThenOneScreenBelowThenOneScreenAbove) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::size_t first;
        std::size_t visible;
        // Rows wanted below the view and again above it; it may exceed visible.
        std::size_t screen;
        std::vector<std::string> expected;
    } cases[] = {
        {"middle of a long list", Rows(20), 8, 3, 3, Urls({8, 9, 10, 11, 12, 13, 7, 6, 5})},
        {"top of the list", Rows(20), 0, 3, 3, Urls({0, 1, 2, 3, 4, 5})},
        {"end of the list", Rows(10), 8, 3, 3, Urls({8, 9, 7, 6, 5})},
        {"entries without logos", Rows(10, {4, 5, 7}), 4, 2, 2, Urls({6, 3, 2})},
        {"shared logos asked once", {"http://x/a", "http://x/b", "http://x/a", "http://x/b"}, 1, 2, 2,
         {"http://x/b", "http://x/a"}},
        {"nothing visible", Rows(5), 5, 3, 3, Urls({4, 3, 2})},
        {"empty bar", {}, 0, 0, 0, {}},
        {"headers fill most of the view", Rows(10), 2, 1, 4, Urls({2, 3, 4, 5, 6, 1, 0})},
        {"only headers in view", Rows(10), 0, 0, 3, Urls({0, 1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new presenter but shares fetcher_, so only the last wish is checked.
        TLogoPresenter presenter(view_, cache_, fetcher_, true);
        presenter.ShowRows(c.rows, c.first, c.visible, c.screen);
        ASSERT_FALSE(fetcher_.wishes.empty());
        EXPECT_EQ(fetcher_.wishes.back(), c.expected);
    }
}

TEST_F(LogoPresenterTest, KeptAndRecentlyFailedLogosAreNotFetchedButStaleOnesAre) {
    std::int64_t now = 1'800'000'000;
    // The clock returns now by reference, so raising now below ages the stored and failed entries
    // without waiting.
    TLogoCache cache((dir_ / "clocked").string(), TLogoCache::kDefaultLimitBytes, [&] { return now; });
    ASSERT_TRUE(cache.Store(Urls({0})[0], "image", "", ""));
    cache.Failed(Urls({1})[0]);
    TLogoPresenter presenter(view_, cache, fetcher_, true);
    presenter.ShowRows(Rows(3), 0, 3, 3);
    EXPECT_EQ(fetcher_.wishes.back(), Urls({2}));
    EXPECT_EQ(presenter.ImageFile(Urls({0})[0]), cache.Look(Urls({0})[0]).File);
    EXPECT_EQ(presenter.ImageFile(Urls({1})[0]), "");

    // After one refresh interval, the kept image and the recorded failure are both due again, so
    // all three rows are wanted.
    now += TLogoCache::kRefreshSeconds;
    presenter.ShowRows(Rows(3), 0, 3, 3);
    EXPECT_EQ(fetcher_.wishes.back(), Urls({0, 1, 2}));
    // The week-old image shows until its refresh ends.
    EXPECT_FALSE(presenter.ImageFile(Urls({0})[0]).empty());
}

TEST_F(LogoPresenterTest, TurnedOffNothingIsFetchedOrShownUntilTurnedOnAgain) {
    ASSERT_TRUE(cache_.Store(Urls({0})[0], "image", "", ""));
    TLogoPresenter presenter(view_, cache_, fetcher_, false);
    presenter.ShowRows(Rows(4), 0, 2, 2);
    // Even when turned off, the presenter is expected to call Want, with an empty list rather than
    // not at all.
    EXPECT_EQ(fetcher_.wishes.back(), std::vector<std::string>{});
    EXPECT_EQ(presenter.ImageFile(Urls({0})[0]), "");

    presenter.SetEnabled(true);
    // Row 0 is not wished because its image is already in the cache.
    EXPECT_EQ(fetcher_.wishes.back(), Urls({1, 2, 3}));
    EXPECT_EQ(view_.shownCalls, std::vector<bool>{true});
    EXPECT_FALSE(presenter.ImageFile(Urls({0})[0]).empty());
    // Fetched is how a finished download reaches the presenter, which passes it on as LogoChanged.
    presenter.Fetched(Urls({1})[0]);
    EXPECT_EQ(view_.changed, Urls({1}));

    presenter.SetEnabled(false);
    EXPECT_EQ(fetcher_.wishes.back(), std::vector<std::string>{});
    EXPECT_EQ(view_.shownCalls, (std::vector<bool>{true, false}));
    presenter.Fetched(Urls({2})[0]);
    EXPECT_EQ(view_.changed, Urls({1})) << "a fetch that ends after turning off shows nothing";
}

// The presenter with the real fetcher against a slow local server.
class LogoPresenterFetchTest : public ::testing::Test {
protected:
    // Each of the 400 rows serves a five-byte body one byte every 200 ms, so a single download
    // takes about a second, long enough for the scroll loop below to outrun it.
    LogoPresenterFetchTest() {
        for (int row = 0; row < kRows; ++row) {
            test::HttpResponse slow;
            slow.Body = "IMAGE";
            slow.ChunkSize = 1;
            slow.ChunkDelay = 200ms;
            server_.Serve(Target(row), slow);
            rows_.push_back(server_.Url(Target(row)));
        }
    }
    static std::string Target(int row) { return "/L" + std::to_string(row) + ".png"; }
    // Counts how many requests the server received for the given row's path.
    int RequestsFor(int row) const {
        int count = 0;
        for (const test::HttpRequest& request : server_.Requests()) {
            count += request.Target == Target(row) ? 1 : 0;
        }
        return count;
    }

    static constexpr int kRows = 400;
    test::LocalHttpServer server_;
    test::TempDir dir_;
    TLogoCache cache_{(dir_ / "logos").string()};
    // Keeps the downloaded bytes unchanged as the stored image.
    TLogoFetcher fetcher_{cache_, [](std::string_view bytes) { return std::string(bytes); }, {}};
    FakeLogoView view_;
    std::vector<std::string> rows_;
};

TEST_F(LogoPresenterFetchTest, EntriesScrolledPastAreNeverFetched) {
    TLogoPresenter presenter(view_, cache_, fetcher_, true);
    // Ten rows in view, scrolled down ten rows at a time through the whole list, as fast as the
    // bar reports it.
    for (int first = 0; first + 10 <= kRows; first += 10) {
        presenter.ShowRows(rows_, static_cast<std::size_t>(first), 10, 10);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher_.Idle(); }, 30s));
    // The last screen and the screen above it are wanted at the end; rows passed on the way may
    // only have been asked for while they were near the view.
    for (int row = kRows - 20; row < kRows; ++row) {
        EXPECT_EQ(cache_.Look(rows_[static_cast<std::size_t>(row)]).Status, TLogoCacheEntry::State::Fresh) << row;
    }
    // With 40 scroll steps of ten rows, the bound is 20 for the last two screens plus 4 for each
    // step: 20 + 4 * 40 = 180.
    EXPECT_LE(fetcher_.RequestsStarted(), 20 + 4 * (kRows / 10));
    int earlyAsked = 0;
    for (int row = 0; row < kRows - 20; ++row) {
        earlyAsked += RequestsFor(row);
    }
    // At most the first four of a screen start before the next scroll step drops the rest.
    EXPECT_LT(earlyAsked, kRows / 2);
}

TEST_F(LogoPresenterFetchTest, TurningLogosOffStopsAllFetching) {
    TLogoPresenter presenter(view_, cache_, fetcher_, true);
    presenter.ShowRows(rows_, 0, 30, 30);
    // Waits until the first downloads are running, so turning off happens while they are in
    // flight.
    ASSERT_TRUE(test::WaitUntil([&] { return server_.Requests().size() >= 4; }, 20s));
    presenter.SetEnabled(false);
    ASSERT_TRUE(test::WaitUntil([&] { return fetcher_.Idle(); }, 20s));
    const std::size_t asked = server_.Requests().size();
    EXPECT_EQ(asked, 4u) << "only the four running fetches had started; they were cancelled";
    // Rows shown while turned off must start nothing: the fetcher stays idle and the server's
    // request count does not change.
    presenter.ShowRows(rows_, 100, 30, 30);
    EXPECT_TRUE(fetcher_.Idle());
    EXPECT_EQ(server_.Requests().size(), asked);
}

} // namespace
} // namespace vistrel
