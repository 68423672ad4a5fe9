/*
 * Tests guide handling: XML guides are added from files and from a local HTTP server, then asked
 * for the programme now and next, a logo and a span of programmes per channel, found by tvg-id or
 * by name. Guide work ends asynchronously and its results reach the view through the synchronizer,
 * so each step waits with Settle until the presenter is no longer Busy before checking. Time comes
 * from the fixture's atomic clock_, which the presenter reads through the function given at
 * construction; tests move it to make daily updates due or not. The source list and the database
 * live in the scratch folder, so a second presenter over it sees what the first kept.
 */
#include "../threads/ThreadsTesting.h"

#include "presenters/GuideList.h"
#include "presenters/GuidePresenter.h"
#include "services/HttpService.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "threads/Synchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <optional>

namespace vistrel {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LocalHttpServer;

// Taken once, so every guide built here and the clock's starting value share the same instant, and
// programmes placed around it are on now while the clock reads kNow.
const std::int64_t kNow = static_cast<std::int64_t>(std::time(nullptr));
constexpr std::int64_t kDay = 24 * 60 * 60;

// Formats seconds since the epoch in UTC as "YYYYMMDDHHMMSS +0000", e.g. 0 gives "19700101000000
// +0000"; the 32-byte buffer holds those 20 characters and the terminator.
std::string Time(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// One channel "news.example" called "News 24" with a programme now on and the one after it.
std::string Guide(const std::string& nowTitle, const std::string& nextTitle = "Later",
                  const std::string& icon = "http://logos.example/news.png") {
    // The first programme runs from ten minutes before kNow to ten after and the second from then
    // to thirty after, so at kNow the first is now and the second is next.
    return "<tv><channel id=\"news.example\"><display-name>News 24</display-name><icon src=\"" + icon +
           "\"/></channel>"
           "<programme channel=\"news.example\" start=\"" +
           Time(kNow - 600) + "\" stop=\"" + Time(kNow + 600) + "\"><title>" + nowTitle +
           "</title><desc>About it</desc></programme>"
           "<programme channel=\"news.example\" start=\"" +
           Time(kNow + 600) + "\" stop=\"" + Time(kNow + 1800) + "\"><title>" + nextTitle +
           "</title></programme></tv>";
}

class TFakeGuideView : public IGuideView {
public:
    void ShowGuideProgress(int percent) override {
        progressShown = true;
        lastPercent = percent;
    }
    void HideGuideProgress() override { progressShown = false; }
    void GuideChanged() override { ++changes; }
    void ShowGuideError(const std::string& text) override { errors.push_back(text); }
    // Records each address asked about and gives back answer, which a test sets beforehand to
    // decline or accept the offer.
    bool AskToAddGuide(const std::string& address) override {
        questions.push_back(address);
        return answer;
    }

    bool progressShown = false;
    int lastPercent = -1;
    int changes = 0;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    bool answer = true;
};

class GuidePresenterTest : public test::ThreadsTest {
protected:
    void TearDown() override {
        // The guide's progress reaches the main thread through the synchronizer, which would
        // otherwise outlive this test's loop.
        StopSynchronizer();
        ThreadsTest::TearDown();
    }

    std::string Folder() const { return folder_.Path().string() + "/"; }

    // The clock reads clock_ each time it is called, so a presenter made earlier still sees a time
    // stored into clock_ later.
    std::unique_ptr<TGuidePresenter> Make() {
        return std::make_unique<TGuidePresenter>(view_, Folder(), "en", http_,
                                                 [this] { return clock_.load(); });
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        // The temporary stream is closed at the end of this statement, so the file is fully
        // written before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Waits until all queued guide work has ended.
    bool Settle(TGuidePresenter& presenter) {
        return RunUntil([&] { return !presenter.Busy(); });
    }

    static std::string NowTitle(TGuidePresenter& presenter, const std::optional<std::string>& tvgId,
                                const std::string& name) {
        const TGuideNowNext nowNext = presenter.NowNext(tvgId, name);
        return nowNext.Now ? nowNext.Now->Title : "";
    }

    // How many times the server was asked for the target.
    int Requests(const std::string& target) const {
        int count = 0;
        for (const HttpRequest& request : server_.Requests()) {
            // The bool adds one for each request whose target matches.
            count += request.Target == target;
        }
        return count;
    }

    test::TempDir folder_;
    LocalHttpServer server_;
    TFakeGuideView view_;
    // One HTTP service is shared by every presenter that Make builds in a test.
    std::shared_ptr<THttpService> http_ = std::make_shared<THttpService>(std::chrono::seconds(20));
    std::atomic<std::int64_t> clock_{kNow};
};

TEST_F(GuidePresenterTest, FileGuideAnswersNowAndNextByTvgIdThenByName) {
    const std::string file = WriteFile("guide.xml", Guide("Headlines", "Weather"));
    auto presenter = Make();
    presenter->Start();
    presenter->Add(file);
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_FALSE(view_.progressShown);
    EXPECT_GT(view_.changes, 0);

    struct Case {
        std::optional<std::string> tvgId;
        std::string name;
        std::string now;
    };
    const Case cases[] = {
        {"news.example", "Anything", "Headlines"}, // the tvg-id wins over the name
        {std::nullopt, "News 24", "Headlines"},
        {std::nullopt, "news-24", "Headlines"}, // case and punctuation do not matter
        {"unknown.id", "NEWS 24", "Headlines"}, // an unknown tvg-id falls back to the name
        {std::nullopt, "Sports", ""},           // nothing matches: nothing shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NowTitle(*presenter, c.tvgId, c.name), c.now) << c.name;
        // The logo follows the same lookup as the programmes, so it is empty exactly in the case
        // where no channel matched.
        EXPECT_EQ(presenter->Logo(c.tvgId, c.name), c.now.empty() ? "" : "http://logos.example/news.png")
            << c.name;
    }
    const TGuideNowNext nowNext = presenter->NowNext(std::nullopt, "News 24");
    ASSERT_TRUE(nowNext.Next);
    EXPECT_EQ(nowNext.Next->Title, "Weather");
    // The start and stop times come back as Guide placed them, ten minutes either side of kNow.
    EXPECT_EQ(nowNext.Now->Start, kNow - 600);
    EXPECT_EQ(nowNext.Now->Stop, kNow + 600);

    // A day either side of kNow takes in both programmes, the first of them carrying the
    // description.
    const auto programmes = presenter->Programmes(std::nullopt, "News 24", kNow - kDay, kNow + kDay);
    ASSERT_EQ(programmes.size(), 2u);
    EXPECT_EQ(programmes[0].Description, "About it");

    const auto rows = presenter->Guides();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Source, file);
    EXPECT_EQ(rows[0].ChannelCount, 1);
    // The guide was added while the clock read kNow, so that is its last update.
    EXPECT_EQ(rows[0].LastUpdate, kNow);
    EXPECT_FALSE(rows[0].Incomplete);

    // The list outlives the program.
    presenter.reset();
    // A new presenter over the same folder finds the guide again from what the first one saved.
    auto again = Make();
    again->Start();
    ASSERT_TRUE(Settle(*again));
    ASSERT_EQ(again->Guides().size(), 1u);
    EXPECT_EQ(NowTitle(*again, std::nullopt, "News 24"), "Headlines");
}

TEST_F(GuidePresenterTest, DamagedFilesAndFailuresAreToldAndTheRestStays) {
    auto presenter = Make();
    presenter->Start();
    // A damaged tail keeps what came before it and marks the guide.
    const std::string damaged = WriteFile("damaged.xml", Guide("Kept").substr(0, Guide("Kept").size() - 40));
    presenter->Add(damaged);
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_TRUE(view_.errors.empty());
    ASSERT_EQ(presenter->Guides().size(), 1u);
    EXPECT_TRUE(presenter->Guides()[0].Incomplete);
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "Kept");

    // A file that cannot be read is told about and not kept in the list.
    const std::string missing = (folder_ / "missing.xml").string();
    presenter->Add(missing);
    ASSERT_TRUE(Settle(*presenter));
    ASSERT_EQ(view_.errors.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the error begins with the
    // path and a line break; the next check asks for a reason after them.
    EXPECT_EQ(view_.errors[0].rfind(missing + "\n", 0), 0u) << view_.errors[0];
    EXPECT_GT(view_.errors[0].size(), missing.size() + 1);
    ASSERT_EQ(presenter->Guides().size(), 1u);
    EXPECT_EQ(presenter->Guides()[0].Source, damaged);

    // Removing the guide removes its programmes.
    presenter->Remove(damaged);
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_TRUE(presenter->Guides().empty());
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "");
    // Reading guides.xml directly shows the removal was saved to the list, not only dropped from
    // the presenter.
    TGuideList list(Folder() + "guides.xml");
    list.Load();
    EXPECT_TRUE(list.Sources().empty());
}

TEST_F(GuidePresenterTest, AddressGuidesUpdateWhenADayOld) {
    std::atomic<int> version{1};
    // A version of 0 makes the server answer 500; any other value serves an edition of that number
    // with a logo of the same number.
    server_.Serve("/guide.xml", [&](const HttpRequest&) {
        HttpResponse response;
        response.Status = version == 0 ? 500 : 200;
        const std::string edition = std::to_string(version.load());
        response.Body = Guide("Edition " + edition, "Later", "http://logos.example/" + edition + ".png");
        return response;
    });
    const std::string address = server_.Url("/guide.xml");
    auto presenter = Make();
    presenter->Start();
    presenter->Add(address);
    ASSERT_TRUE(Settle(*presenter));
    ASSERT_TRUE(view_.errors.empty()) << view_.errors[0];
    EXPECT_EQ(NowTitle(*presenter, "news.example", ""), "Edition 1");
    EXPECT_EQ(presenter->Logo(std::nullopt, "News 24"), "http://logos.example/1.png");
    EXPECT_EQ(Requests("/guide.xml"), 1);

    // Less than a day later nothing is due; a day later the guide is fetched again.
    version = 2;
    // The last update was at kNow, so one second short of a day nothing is fetched, while exactly
    // a day later the guide is due.
    clock_ = kNow + kDay - 1;
    presenter->UpdateDue();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(Requests("/guide.xml"), 1);
    clock_ = kNow + kDay;
    presenter->UpdateDue();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(Requests("/guide.xml"), 2);
    ASSERT_EQ(presenter->Guides().size(), 1u);
    EXPECT_EQ(presenter->Guides()[0].LastUpdate, kNow + kDay);
    // The logo the window held comes from the new edition.
    EXPECT_EQ(presenter->Logo(std::nullopt, "News 24"), "http://logos.example/2.png");

    // At start, a guide updated less than a day ago is not fetched; an older one is.
    presenter.reset();
    // Ten seconds after the last update at kNow + kDay, so a fresh start fetches nothing; the
    // count is checked at once, with no waiting.
    clock_ = kNow + kDay + 10;
    Make()->Start();
    EXPECT_EQ(Requests("/guide.xml"), 2);
    version = 3;
    // A full day after the last update, so this start fetches edition 3.
    clock_ = kNow + 2 * kDay;
    presenter = Make();
    presenter->Start();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(Requests("/guide.xml"), 3);
    // Back to kNow, where the programmes of every edition are placed, so a title is on now.
    clock_ = kNow;
    EXPECT_EQ(NowTitle(*presenter, "news.example", ""), "Edition 3");

    // A daily update that fails stays quiet, keeps the guide and is tried again later; one the
    // user asked for tells why it failed.
    version = 0;
    // Two days after the last success at kNow + 2 * kDay, so the daily update is due, and the
    // server now answers 500.
    clock_ = kNow + 4 * kDay;
    presenter->UpdateDue();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(Requests("/guide.xml"), 4);
    EXPECT_TRUE(view_.errors.empty());
    ASSERT_EQ(presenter->Guides().size(), 1u);
    // The last update stays at the last success, which keeps the guide due for a later try.
    EXPECT_EQ(presenter->Guides()[0].LastUpdate, kNow + 2 * kDay);
    // The same failure, asked for by the user, is reported to the view.
    presenter->Update(address);
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(Requests("/guide.xml"), 5);
    EXPECT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(presenter->Guides().size(), 1u);
    clock_ = kNow;
    EXPECT_EQ(NowTitle(*presenter, "news.example", ""), "Edition 3");
}

TEST_F(GuidePresenterTest, CancelStopsTheFetchAndKeepsTheGuide) {
    const std::string file = WriteFile("guide.xml", Guide("Before"));
    HttpResponse endless;
    endless.Body = Guide("Never");
    // With no length sent and the connection held open, the fetch cannot end by itself, so only
    // Cancel ends it.
    endless.SendContentLength = false;
    endless.HoldOpen = true;
    server_.Serve("/endless.xml", endless);
    auto presenter = Make();
    presenter->Start();
    presenter->Add(file);
    ASSERT_TRUE(Settle(*presenter));

    presenter->Add(server_.Url("/endless.xml"));
    EXPECT_TRUE(view_.progressShown);
    // Waiting for the request to reach the server makes Cancel stop a fetch that is under way.
    ASSERT_TRUE(RunUntil([&] { return Requests("/endless.xml") == 1; }));
    presenter->Cancel();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_FALSE(view_.progressShown);
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "Before");
}

TEST_F(GuidePresenterTest, DamagedDatabaseAtStartIsReadAgainFromTheSources) {
    const std::string file = WriteFile("guide.xml", Guide("Rebuilt"));
    {
        auto presenter = Make();
        presenter->Start();
        presenter->Add(file);
        ASSERT_TRUE(Settle(*presenter));
    }
    // 8192 'x' bytes take the place of the database, and its SQLite write-ahead log is removed so
    // nothing of the old contents remains beside it.
    WriteFile("guide.sqlite", std::string(8192, 'x'));
    std::filesystem::remove(folder_ / "guide.sqlite-wal");
    auto presenter = Make();
    // Before the database is open there is simply nothing to show.
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "");
    presenter->Start();
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "Rebuilt");
    ASSERT_EQ(presenter->Guides().size(), 1u);
    EXPECT_EQ(presenter->Guides()[0].ChannelCount, 1);
}

TEST_F(GuidePresenterTest, PlaylistGuideIsOfferedOnce) {
    HttpResponse offered;
    offered.Body = Guide("Offered");
    server_.Serve("/tv.xml", offered);
    const std::string address = server_.Url("/tv.xml");
    const std::string declined = server_.Url("/other.xml");
    auto presenter = Make();
    presenter->Start();

    // The declined address is offered twice but asked about once, so a declined offer is
    // remembered too.
    view_.answer = false;
    presenter->OfferGuide(declined);
    presenter->OfferGuide(declined);
    view_.answer = true;
    presenter->OfferGuide(address);
    ASSERT_TRUE(Settle(*presenter));
    EXPECT_EQ(view_.questions, (std::vector<std::string>{declined, address}));
    EXPECT_EQ(NowTitle(*presenter, std::nullopt, "News 24"), "Offered");
    ASSERT_EQ(presenter->Guides().size(), 1u);

    // Not asked again after a restart either, also not after the guide was removed.
    presenter->Remove(address);
    ASSERT_TRUE(Settle(*presenter));
    // The new presenter is not started, and still the offers kept in the list are not asked about
    // again.
    presenter = Make();
    presenter->OfferGuide(declined);
    presenter->OfferGuide(address);
    EXPECT_EQ(view_.questions.size(), 2u);
    EXPECT_TRUE(presenter->Guides().empty());
}

TEST(GuideListTest, KeepsSourcesAndTellsAddressesFromFiles) {
    test::TempDir folder;
    const std::string path = (folder / "guides.xml").string();
    TGuideList list(path);
    // Add returns false for a source already in the list; the '&' in the source and the address
    // must survive saving and loading.
    EXPECT_TRUE(list.Add("/home/me/guide & more.xml"));
    EXPECT_TRUE(list.Add("HTTPS://example.com/a?x=1&y=2"));
    EXPECT_FALSE(list.Add("/home/me/guide & more.xml"));
    list.SetLastUpdate("HTTPS://example.com/a?x=1&y=2", 1234567890123);
    list.SetOffered("http://example.com/b");
    ASSERT_TRUE(list.Save());

    TGuideList read(path);
    read.Load();
    EXPECT_EQ(read.Sources(), list.Sources());
    EXPECT_TRUE(read.WasOffered("http://example.com/b"));
    EXPECT_FALSE(read.WasOffered("http://example.com/c"));

    struct Case {
        std::string source;
        bool address;
    };
    for (const Case& c : {Case{"http://a/b", true}, Case{"HTTPS://a", true}, Case{"https://", false},
                          Case{"/srv/http://x", false}, Case{"ftp://a/b", false}, Case{"guide.xml", false}}) {
        EXPECT_EQ(IsGuideAddress(c.source), c.address) << c.source;
    }

    // A damaged file reads as an empty list.
    std::ofstream(path, std::ios::trunc) << "<Guides><Guide><Source>x";
    // read held sources before, so an empty result shows that Load replaces what the list held
    // rather than adding to it.
    read.Load();
    EXPECT_TRUE(read.Sources().empty());
}

} // namespace
} // namespace vistrel
