/*
 * Exercises guide downloading against a local HTTP server, both by calling FetchGuide directly and
 * through a TGuideUpdater running the work in the background. GuideWith builds an XML guide for
 * channel "c" whose first programme spans kNow, and TitleNow reads that programme back from the
 * database. Each fixture fetch opens its own HTTP service and database on the same files, so cases
 * build on what earlier ones stored. The checks hold that a failed or cancelled fetch keeps the
 * previously imported guide and always removes the download file.
 */
#include "../threads/ThreadsTesting.h"

#include "guide/GuideDatabase.h"
#include "guide/GuideReader.h"
#include "guide/GuideUpdater.h"
#include "services/GuideFetch.h"
#include "services/HttpService.h"
#include "support/Gzip.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace vistrel {
namespace {

using test::Gzip;
using test::HttpResponse;
using test::LocalHttpServer;

// Formats seconds since the epoch as a UTC stamp such as "19700101000000 +0000" for 0, using POSIX
// gmtime_r; the 32-byte buffer holds the 20 characters plus the terminator.
std::string Time(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// Taken once, so every guide built and every now/next lookup uses the same instant even when the
// test runs for a while.
const std::int64_t kNow = static_cast<std::int64_t>(std::time(nullptr));

// A guide of one channel whose programme now on has the given title, padded to many blocks.
std::string GuideWith(const std::string& title, int extraProgrammes = 0) {
    // The first programme starts a minute before kNow and stops an hour after, so it counts as on
    // now for the whole test.
    std::string body = "<tv><channel id=\"c\"><display-name>Channel</display-name></channel>"
                       "<programme channel=\"c\" start=\"" +
                       Time(kNow - 60) + "\" stop=\"" + Time(kNow + 3600) + "\"><title>" + title +
                       "</title></programme>";
    // Each extra programme starts one minute after the previous one, beginning at the first one's
    // stop, and has no stop time; its 200-character description only makes the document larger so
    // it crosses many transfer blocks.
    for (int i = 1; i <= extraProgrammes; ++i) {
        body += "<programme channel=\"c\" start=\"" + Time(kNow + 3600 + 60 * i) +
                "\"><title>Later</title><desc>" + std::string(200, 'd') + "</desc></programme>";
    }
    return body + "</tv>";
}

class GuideFetchTest : public testing::Test {
protected:
    std::string DatabasePath() const { return (folder_ / "guide.sqlite").string(); }
    std::string DownloadPath() const { return (folder_ / "guide-download").string(); }

    // The title now on in the guide of the address, or "" when there is none.
    std::string TitleNow(const std::string& url) {
        // The channel is only looked up once a guide whose Source matches the address is listed,
        // so a guide from another address gives "".
        TGuideReader reader(DatabasePath());
        for (const TGuideInfo& guide : reader.Guides()) {
            if (guide.Source == url) {
                const auto channel = reader.FindChannel("c", "");
                // A missing channel yields an empty TGuideNowNext, whose Now is empty, so the
                // result is "" rather than a crash.
                const TGuideNowNext now = channel ? reader.NowNext(*channel, kNow) : TGuideNowNext{};
                return now.Now ? now.Now->Title : "";
            }
        }
        return "";
    }

    TGuideImportResult Fetch(const std::string& url, TGuideImportOptions options = {}) {
        // A fresh service and database for each call, so no state other than the files on disk
        // carries from one fetch to the next.
        THttpService http(std::chrono::seconds(20));
        TGuideDatabase database(DatabasePath());
        return FetchGuide(http, database, url, DownloadPath(), options);
    }

    test::TempDir folder_;
    LocalHttpServer server_;
};

TEST_F(GuideFetchTest, FetchesPlainAndGzipGuidesAndKeepsThePreviousOneOnFailure) {
    const std::string url = server_.Url("/guide");
    HttpResponse first;
    first.Body = GuideWith("First");
    server_.Serve("/guide", first);
    // This first import is the guide that the failing cases below must leave in place.
    ASSERT_EQ(Fetch(url).Status, TGuideImportStatus::Complete);
    ASSERT_EQ(TitleNow(url), "First");

    // TitleAfter is the title expected once the case has run; cases share the database, so each
    // failure expects the title of the last success before it.
    struct Case {
        const char* Name;
        HttpResponse Response;
        TGuideImportStatus Status;
        const char* TitleAfter;
    };
    // Gzipped bytes with no Content-Encoding header: the fetch has to recognise a compressed file
    // by its content.
    HttpResponse gzipFile;
    gzipFile.Body = Gzip(GuideWith("From gzip"));
    HttpResponse encoded;
    // The same compression, announced instead through the Content-Encoding header.
    encoded.Body = Gzip(GuideWith("Content-Encoding"));
    encoded.Headers = {{"Content-Encoding", "gzip"}};
    HttpResponse missing;
    missing.Status = 404;
    missing.Body = "<html>Not found</html>";
    HttpResponse cutOff;
    cutOff.Body = GuideWith("Cut off", 50);
    // Only half of a padded guide is sent before the connection ends, so the guide arrives
    // incomplete.
    cutOff.BodyBytesSent = cutOff.Body.size() / 2;
    HttpResponse errorPage;
    // No status is set here, so the failure has to come from the content not being a guide.
    errorPage.Body = "<html><body>Service unavailable</body></html>";
    const Case cases[] = {
        {"gzip file", gzipFile, TGuideImportStatus::Complete, "From gzip"},
        {"gzip content encoding", encoded, TGuideImportStatus::Complete, "Content-Encoding"},
        {"404", missing, TGuideImportStatus::Failed, "Content-Encoding"},
        {"transfer cut off", cutOff, TGuideImportStatus::Failed, "Content-Encoding"},
        {"not a guide", errorPage, TGuideImportStatus::Failed, "Content-Encoding"},
    };
    // Order matters: the three failures follow the "Content-Encoding" success and expect its title
    // to remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        server_.Serve("/guide", c.Response);
        const TGuideImportResult result = Fetch(url);
        EXPECT_EQ(result.Status, c.Status) << result.Error;
        // An error text is present exactly when the import did not complete.
        EXPECT_EQ(result.Error.empty(), c.Status == TGuideImportStatus::Complete) << result.Error;
        EXPECT_EQ(TitleNow(url), c.TitleAfter);
        EXPECT_FALSE(std::filesystem::exists(DownloadPath()));
    }
}

TEST_F(GuideFetchTest, CancelDuringTheDownloadKeepsThePreviousGuide) {
    const std::string url = server_.Url("/guide");
    HttpResponse first;
    first.Body = GuideWith("First");
    server_.Serve("/guide", first);
    ASSERT_EQ(Fetch(url).Status, TGuideImportStatus::Complete);

    HttpResponse slow;
    // 200 padded programmes sent in 4096-byte blocks 20 ms apart keep the download running long
    // enough to cancel after the first report.
    slow.Body = GuideWith("Second", 200);
    slow.ChunkSize = 4096;
    slow.ChunkDelay = std::chrono::milliseconds(20);
    server_.Serve("/guide", slow);
    std::atomic<bool> cancel{false};
    std::vector<std::int64_t> progress;
    TGuideImportOptions options;
    options.Cancel = &cancel;
    // The fetch reports progress out of a total of 1000 rather than in bytes, and the handler sets
    // the cancel flag at its first call.
    options.OnProgress = [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 1000);
        progress.push_back(done);
        cancel = true;
    };
    EXPECT_EQ(Fetch(url, options).Status, TGuideImportStatus::Cancelled);
    // Only one report arrives, so the flag is seen before the next block is reported.
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_EQ(TitleNow(url), "First");
    EXPECT_FALSE(std::filesystem::exists(DownloadPath()));
}

// Uses the threads test base for RunUntil; both updater callbacks must come back on the thread
// that started the update.
class GuideUpdaterTest : public test::ThreadsTest {
protected:
    test::TempDir folder_;
    LocalHttpServer server_;
};

TEST_F(GuideUpdaterTest, FetchRunsInTheBackgroundWithProgressAndCancel) {
    const std::string database = (folder_ / "guide.sqlite").string();
    const std::string download = (folder_ / "guide-download").string();
    // Shared so each GuideFetchJob can hold the same service.
    auto http = std::make_shared<THttpService>(std::chrono::seconds(20));
    TGuideUpdater updater(database);
    const std::thread::id mainThread = std::this_thread::get_id();

    HttpResponse guide;
    // 2000 padded programmes, gzipped and sent in 2048-byte blocks, so many progress steps occur.
    guide.Body = Gzip(GuideWith("Background", 2000));
    guide.ChunkSize = 2048;
    server_.Serve("/a.xml.gz", guide);
    std::vector<int> percents;
    std::optional<TGuideImportResult> outcome;
    bool rebuilt = false;
    auto onProgress = [&](int percent) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        percents.push_back(percent);
    };
    auto onDone = [&](const TGuideImportResult& result, bool databaseRebuilt) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        outcome = result;
        rebuilt = databaseRebuilt;
    };
    ASSERT_TRUE(
        updater.Start(GuideFetchJob(http, server_.Url("/a.xml.gz"), download, "en"), onProgress, onDone));
    EXPECT_TRUE(updater.Running());
    // A second Start while one job is running is refused.
    EXPECT_FALSE(
        updater.Start(GuideFetchJob(http, server_.Url("/a.xml.gz"), download, "en"), onProgress, onDone));
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(updater.Running());
    EXPECT_EQ(outcome->Status, TGuideImportStatus::Complete) << outcome->Error;
    // 2001 is the programme on now plus the 2000 padding programmes.
    EXPECT_EQ(outcome->Programmes, 2001);
    EXPECT_TRUE(rebuilt); // the database file did not exist before
    // Progress is given in steps that only go up, and the imported guide is readable.
    ASSERT_TRUE(RunUntil([&] { return !percents.empty() && percents.back() == 100; }));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    {
        TGuideReader reader(database);
        const auto channel = reader.FindChannel("c", "");
        ASSERT_TRUE(channel);
        EXPECT_EQ(reader.NowNext(*channel, kNow).Now->Title, "Background");
    }
    // The log has been folded into the file: a copy of the file alone holds the guide.
    std::filesystem::copy_file(database, folder_ / "copy.sqlite");
    {
        TGuideReader copy((folder_ / "copy.sqlite").string());
        const auto channel = copy.FindChannel("c", "");
        ASSERT_TRUE(channel);
        EXPECT_EQ(copy.NowNext(*channel, kNow).Now->Title, "Background");
    }

    // A transfer that never ends is cancelled from the main thread; the guide stays.
    HttpResponse endless;
    endless.Body = GuideWith("Never", 10);
    // With no length and the connection held open, the transfer never ends by itself and only
    // Cancel can stop it.
    endless.SendContentLength = false;
    endless.HoldOpen = true;
    server_.Serve("/a.xml.gz", endless);
    outcome.reset();
    percents.clear();
    ASSERT_TRUE(
        updater.Start(GuideFetchJob(http, server_.Url("/a.xml.gz"), download, "en"), onProgress, onDone));
    // Waiting for a progress step makes sure the cancel lands while the transfer is under way.
    ASSERT_TRUE(RunUntil([&] { return !percents.empty(); }));
    updater.Cancel();
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->Status, TGuideImportStatus::Cancelled);
    // The database already existed from the first job, so it is not rebuilt.
    EXPECT_FALSE(rebuilt);
    TGuideReader reader(database);
    const auto channel = reader.FindChannel("c", "");
    ASSERT_TRUE(channel);
    EXPECT_EQ(reader.NowNext(*channel, kNow).Now->Title, "Background");
}

} // namespace
} // namespace vistrel
