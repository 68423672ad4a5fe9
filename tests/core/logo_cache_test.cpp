/*
 * Checks the on-disk cache of channel logos: stored images with their ETag and Last-Modified
 * validators, failed fetches, the total size limit and the default folder. The fixture gives each
 * cache a clock that reads now_, so tests move time by changing that field. It also gives a
 * temporary folder, so opening a second TLogoCache on the same folder stands for a restart. Look
 * reports each address as Fresh, Stale, Failed or Missing, depending on what was stored or failed
 * and how long ago.
 */
#include "core/LogoCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vistrel {
namespace {

using State = TLogoCacheEntry::State;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LogoCacheTest : public ::testing::Test {
protected:
    TLogoCache::TClock Clock() {
        // The lambda captures this, so every later change to now_ is seen by each cache made from
        // it.
        return [this] { return now_; };
    }

    test::TempDir dir_;
    std::string folder_ = (dir_ / "logos").string();
    // Fixed start in seconds. Tests only add to it, so only differences from it matter.
    std::int64_t now_ = 1'800'000'000;
};

TEST_F(LogoCacheTest, KeptLogosAndTheirValidatorsSurviveARestart) {
    {
        // This cache closes at the end of the block. The second one, opened on the same folder,
        // must find the image, both validators and the failure again.
        TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
        ASSERT_TRUE(cache.Store("http://a.example/one.png", "first image", "\"v1\"", "Tue, 01 Dec 2026 10:00:00 GMT"));
        cache.Failed("http://a.example/broken.png");
    }
    TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
    const TLogoCacheEntry kept = cache.Look("http://a.example/one.png");
    EXPECT_EQ(kept.Status, State::Fresh);
    EXPECT_EQ(ReadFile(kept.File), "first image");
    // The cached file is named by AddressHash of the logo's address.
    EXPECT_EQ(std::filesystem::path(kept.File).filename().string(),
              TLogoCache::AddressHash("http://a.example/one.png"));
    EXPECT_EQ(kept.ETag, "\"v1\"");
    EXPECT_EQ(kept.LastModified, "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(cache.Look("http://a.example/broken.png").Status, State::Failed);
    EXPECT_EQ(cache.Look("http://a.example/never.png").Status, State::Missing);
    // Only stored images count toward the size: the 11 bytes of "first image". The recorded
    // failure adds nothing.
    EXPECT_EQ(cache.SizeBytes(), 11);
}

TEST_F(LogoCacheTest, AgesDecideBetweenFreshStaleAndFailed) {
    // Each case stores and/or fails an address, then moves the clock by later seconds. A stored
    // image turns Stale at exactly kRefreshSeconds, and a failure alone is forgotten, reading
    // Missing, at exactly kFailureSeconds. A failure after a store reads Failed at once.
    struct Case {
        const char* name;
        bool stored;
        bool failed;
        std::int64_t later;
        State expected;
    } cases[] = {
        {"just fetched", true, false, 0, State::Fresh},
        {"almost a week", true, false, TLogoCache::kRefreshSeconds - 1, State::Fresh},
        {"a week", true, false, TLogoCache::kRefreshSeconds, State::Stale},
        {"failed now", false, true, 0, State::Failed},
        {"failed almost a day ago", false, true, TLogoCache::kFailureSeconds - 1, State::Failed},
        {"failed a day ago", false, true, TLogoCache::kFailureSeconds, State::Missing},
        {"refresh failed", true, true, 0, State::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = std::string("http://a.example/") + c.name;
        // A fresh cache on the shared folder per case. Each case uses its own address, so entries
        // left by earlier cases do not affect it.
        TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
        const std::int64_t start = now_;
        if (c.stored) {
            ASSERT_TRUE(cache.Store(url, "image", "", ""));
        }
        if (c.failed) {
            cache.Failed(url);
        }
        now_ = start + c.later;
        const TLogoCacheEntry entry = cache.Look(url);
        EXPECT_EQ(entry.Status, c.expected);
        // A kept image stays shown while it is refreshed or its refresh failed.
        EXPECT_EQ(entry.File.empty(), !c.stored);
        // The clock is put back so the next case starts from the same time.
        now_ = start;
    }
}

TEST_F(LogoCacheTest, AConfirmedLogoIsFreshForAnotherWeek) {
    // Refreshed restarts the refresh period from the current clock without storing the image
    // again, so a Stale entry reads Fresh.
    TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
    ASSERT_TRUE(cache.Store("http://a.example/x.png", "image", "\"e\"", ""));
    now_ += TLogoCache::kRefreshSeconds;
    ASSERT_EQ(cache.Look("http://a.example/x.png").Status, State::Stale);
    cache.Refreshed("http://a.example/x.png");
    EXPECT_EQ(cache.Look("http://a.example/x.png").Status, State::Fresh);
}

TEST_F(LogoCacheTest, TheLimitDropsTheOldestFetchedFirstAlsoAfterARestart) {
    // With a limit of 1000 bytes, three 300-byte logos fit (900). A fourth would make 1200, so the
    // one fetched earliest is removed, file included, bringing the size back to 900. The clock
    // advances before each store so fetch times differ, and that order must survive the restart.
    const std::string block(300, 'x');
    {
        TLogoCache cache(folder_, 1000, Clock());
        for (int i = 0; i < 3; ++i) {
            ++now_;
            ASSERT_TRUE(cache.Store("http://a.example/" + std::to_string(i), block, "", ""));
        }
        EXPECT_EQ(cache.SizeBytes(), 900);
    }
    TLogoCache cache(folder_, 1000, Clock());
    const std::string oldestFile = cache.Look("http://a.example/0").File;
    ++now_;
    ASSERT_TRUE(cache.Store("http://a.example/3", block, "", ""));
    EXPECT_EQ(cache.SizeBytes(), 900);
    EXPECT_EQ(cache.Look("http://a.example/0").Status, State::Missing);
    EXPECT_FALSE(std::filesystem::exists(oldestFile));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(cache.Look("http://a.example/" + std::to_string(i)).Status, State::Fresh) << i;
    }
}

TEST_F(LogoCacheTest, AFileRemovedBehindItsBackIsFetchedAgain) {
    std::string file;
    {
        // An entry whose file is gone when the cache opens reads Missing, and its bytes are not
        // counted in the size.
        TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
        ASSERT_TRUE(cache.Store("http://a.example/x.png", "image", "", ""));
        file = cache.Look("http://a.example/x.png").File;
    }
    std::filesystem::remove(file);
    TLogoCache cache(folder_, TLogoCache::kDefaultLimitBytes, Clock());
    EXPECT_EQ(cache.Look("http://a.example/x.png").Status, State::Missing);
    EXPECT_EQ(cache.SizeBytes(), 0);
}

TEST_F(LogoCacheTest, TheFolderFollowsTheCacheHome) {
    {
        test::ScopedEnv cacheHome("XDG_CACHE_HOME", "/somewhere/cache");
        EXPECT_EQ(TLogoCache::DefaultFolder(), "/somewhere/cache/Vistrel/logos/");
    }
    test::ScopedEnv noCacheHome("XDG_CACHE_HOME", "");
    test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(TLogoCache::DefaultFolder(), "/home/someone/.cache/Vistrel/logos/");
}

} // namespace
} // namespace vistrel
