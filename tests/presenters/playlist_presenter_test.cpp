/*
 * Drives the playlist presenter together with the channel presenter and a real playlist library
 * and store. Fake views record each call as text, and a fake fetcher answers each address with a
 * set body or failure. The fixture runs a synchronizer, so work that the presenter starts off the
 * main thread finishes through the event loop, and tests wait on Busy() through RunUntil. The
 * tests cover opening files and addresses, the error and note texts, search, request headers,
 * refresh with redirects, cancelling, queued opens, staged copies on disk, and removing and
 * reloading at the next start.
 */
#include "../threads/ThreadsTesting.h"

#include "core/ChannelManager.h"
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/DirectoryFixture.h"
#include "presenters/FakeChannelView.h"
#include "presenters/PlaylistPresenter.h"
#include "services/HttpError.h"
#include "services/PlaylistFetcher.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "threads/Synchronizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::CountryXml;
using test::CategoryXml;
using test::Document;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// Three entries carry a group title and the last has none; the tests expect that one under a group
// named after the playlist.
const std::string kNews = "#EXTM3U\n"
                          "#EXTINF:-1 group-title=\"News\",News One\nhttp://news.example/one.m3u8\n"
                          "#EXTINF:-1 group-title=\"Music\",Tunes\nhttp://music.example/tunes.m3u8\n"
                          "#EXTINF:-1 group-title=\"News\",News Two\nhttp://news.example/two.m3u8\n"
                          "#EXTINF:-1,Loose Channel\nhttp://loose.example/live\n";

// What the presenter asks of the window.
class TFakePlaylistView : public IPlaylistView {
public:
    void ShowProgress(const std::string& caption, int percent) override {
        calls.push_back("ShowProgress(" + caption + ", " + std::to_string(percent) + ")");
        progressShown = true;
    }
    void HideProgress() override {
        calls.push_back("HideProgress");
        progressShown = false;
    }
    void ShowPlaylistError(const std::string& text) override { errors.push_back(text); }
    void ShowPlaylistNote(const std::string& text) override { notes.push_back(text); }
    // Answers with agreeToRemove, so a test can decline or accept a removal.
    bool ConfirmRemovePlaylist(const std::string& name) override {
        calls.push_back("ConfirmRemovePlaylist(" + name + ")");
        return agreeToRemove;
    }

    std::vector<std::string> calls;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    bool progressShown = false;
    bool agreeToRemove = true;
};

// Answers each address with its body or its failure; a held address waits until the fetch is
// cancelled.
class TFakeFetcher : public IPlaylistFetcher {
public:
    enum class TKind { Body, NotFound, TooLarge, Held };
    struct TAnswer {
        TKind kind = TKind::Body;
        std::string body;
        // Where redirects led; the address asked for when empty.
        std::string from;
    };

    // An address with no answer gets a default TAnswer from operator[], which is an empty Body
    // answered from the address asked for.
    TFetchedPlaylist Fetch(const std::string& url, const std::atomic<bool>& cancelled,
                      const TFetchProgress& onProgress) override {
        TAnswer answer;
        {
            std::lock_guard lock(mutex);
            answer = answers[url];
        }
        switch (answer.kind) {
        case TKind::Body:
            if (onProgress) {
                // Reports half and then all of the body, so the view sees a percentage; a file
                // open shows -1 instead.
                onProgress(static_cast<std::int64_t>(answer.body.size() / 2), static_cast<std::int64_t>(answer.body.size()));
                onProgress(static_cast<std::int64_t>(answer.body.size()), static_cast<std::int64_t>(answer.body.size()));
            }
            return {answer.body, answer.from.empty() ? url : answer.from};
        case TKind::NotFound:
            throw EHttpError("The requested URL returned error: 404", 404);
        case TKind::TooLarge:
            throw EHttpTooLarge(TPlaylistFetcher::DefaultMaxBytes);
        case TKind::Held:
            // held is set before waiting, so a test can see that the fetch has begun and is
            // blocked.
            held = true;
            // Blocks the background thread until the presenter sets cancelled, then ends as a
            // cancelled download.
            test::WaitUntil([&] { return cancelled.load(); });
            throw EHttpCancelled();
        }
        return {};
    }

    void Answer(const std::string& url, TKind kind, std::string body = {}, std::string from = {}) {
        std::lock_guard lock(mutex);
        answers[url] = {kind, std::move(body), std::move(from)};
    }

    std::mutex mutex;
    std::map<std::string, TAnswer> answers;
    std::atomic<bool> held{false};
};

class PlaylistPresenterTest : public test::ThreadsTest {
protected:
    // Builds a directory with one country of two channels and one category of one channel. The
    // channel presenter's start-up calls are cleared so that each test sees only its own.
    void SetUp() override {
        test::ThreadsTest::SetUp();
        StartSynchronizer(loop);
        directory_ = std::make_unique<test::TDirectoryFixture>(
            Document(CountryXml("Germany", {"Das Erste|http://de.example/1", "News DE|http://de.example/news"})),
            Document(CategoryXml("News", {"News DE|http://de.example/news"})));
        channels_ = std::make_unique<TChannelPresenter>(view_, *directory_->manager, *directory_->settings,
                                                        [](const std::string&) { return TBrowserStart::Started; });
        // The store finds its folder through the settings at each call, inside the directory
        // fixture's data folder.
        store_ = std::make_unique<TPlaylistStore>([this] { return directory_->settings->DataFolder(); });
        MakeLibrary();
        channels_->Initialize();
        view_.TakeCalls();
        view_.TakeEntries();
    }

    // The presenter holds *library_ and the channel presenter holds library_.get(), so both are
    // destroyed before the library. The synchronizer stops only after the objects whose work it
    // delivers are gone.
    void TearDown() override {
        presenter_.reset();
        channels_.reset();
        library_.reset();
        StopSynchronizer();
        test::ThreadsTest::TearDown();
    }

    // A library and presenter as the window makes them at start.
    void MakeLibrary() {
        // Mirrors a fresh start. The old presenter goes first and the channel bar is detached,
        // because assigning library_ destroys the old library they point at.
        presenter_.reset();
        channels_->UsePlaylists(nullptr);
        library_ = std::make_unique<TPlaylistLibrary>(*store_);
        // The clock is fixed, so anything the presenter stamps with the time is the same on every
        // run.
        presenter_ = std::make_unique<TPlaylistPresenter>(playlistView_, *library_, fetcher_, [] { return 1700000000; });
        presenter_->LoadStored();
        channels_->UsePlaylists(library_.get());
        // Hooked up last, so library changes refill the channel bar only once it uses this
        // library.
        library_->OnChanged = [this] { channels_->PlaylistsChanged(); };
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const fs::path path = files_.Path() / name;
        test::WriteFileBytes(path, bytes);
        return path.string();
    }

    // Open only starts the work; RunUntil runs the event loop until the presenter reports it is no
    // longer busy.
    void OpenAndWait(const std::string& source) {
        presenter_->Open(source);
        ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    }

    // The captions of the groups of the last fill, in order.
    std::vector<std::string> GroupCalls() {
        std::vector<std::string> groups;
        // Takes all recorded calls, so the next GroupCalls sees only newer fills. rfind(x, 0) == 0
        // tests that a call starts with x.
        for (const std::string& call : view_.TakeCalls()) {
            if ((call.rfind("Add", 0) == 0 && call.find("Group(") != std::string::npos) ||
                call.rfind("ShowSearchResults(", 0) == 0) {
                groups.push_back(call);
            }
        }
        return groups;
    }

    // Finds the recorded entry with the given caption and returns the channel behind it, for
    // selecting it in the bar.
    TChannel& EntryNamed(const std::vector<test::TFakeChannelView::TEntry>& entries, const std::string& caption) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const auto& entry) { return entry.caption == caption; });
        EXPECT_NE(found, entries.end()) << caption;
        return *found->channel;
    }

    std::string StoredId(int index) { return library_->StoredOf(index).id; }

    test::TempDir files_;
    test::TFakeChannelView view_;
    TFakePlaylistView playlistView_;
    TFakeFetcher fetcher_;
    std::unique_ptr<test::TDirectoryFixture> directory_;
    std::unique_ptr<TChannelPresenter> channels_;
    std::unique_ptr<TPlaylistStore> store_;
    std::unique_ptr<TPlaylistLibrary> library_;
    std::unique_ptr<TPlaylistPresenter> presenter_;
};

TEST_F(PlaylistPresenterTest, AnOpenedFileShowsItsGroupsAfterTheDirectorysInBothGroupings) {
    const std::string file = WriteFile("My List.m3u", kNews);
    view_.reservedLinks.clear();
    // Cleared so that only the link counts reserved by this open remain.
    OpenAndWait(file);

    ASSERT_EQ(library_->Count(), 1);
    EXPECT_EQ(view_.reservedLinks,
              (std::map<std::string, int>{{"Germany (2)", 2}, {"News (2)", 2}, {"Music (1)", 1}, {"My List (1)", 1}}));
    // A playlist opened from a file uses the file's path as its id.
    const std::string& id = file;
    EXPECT_THAT(GroupCalls(), ElementsAre("AddGroup(Germany (2))", "AddPlaylistGroup(News (2), " + id + ")",
                                          "AddPlaylistGroup(Music (1), " + id + ")",
                                          "AddPlaylistGroup(My List (1), " + id + ")"));
    EXPECT_THAT(playlistView_.calls, ElementsAre("ShowProgress(Opening " + file + ", -1)", "HideProgress"));
    EXPECT_THAT(playlistView_.notes, ElementsAre("Playlist \"My List\": 4 channels."));
    EXPECT_TRUE(playlistView_.errors.empty());

    // Entries keep the file's order within their group.
    std::vector<std::string> newsEntries;
    for (const auto& entry : view_.TakeEntries()) {
        if (entry.where == "News (2)") {
            newsEntries.push_back(entry.caption);
        }
    }
    EXPECT_THAT(newsEntries, ElementsAre("News One", "News Two"));
    // Toggling regroups by category: the directory's single News category comes first, then the
    // playlist's own groups.
    channels_->ToggleGrouping();
    std::vector<std::string> byCategory = GroupCalls();
    ASSERT_EQ(byCategory.size(), 4u);
    EXPECT_EQ(byCategory[0], "AddCategoryGroup(News (1))");
    EXPECT_EQ(byCategory[1], "AddPlaylistGroup(News (2), " + id + ")");

    // Opening the same file again reads it anew in its place, not as a second playlist.
    WriteFile("My List.m3u", "#EXTINF:-1 group-title=\"Only\",Single\nhttp://single.example/\n");
    OpenAndWait(file);
    EXPECT_EQ(library_->Count(), 1);
    EXPECT_THAT(GroupCalls(), ElementsAre("AddCategoryGroup(News (1))", "AddPlaylistGroup(Only (1), " + id + ")"));
}

// Nothing that fails to open changes the bar, the library or the data folder.
TEST_F(PlaylistPresenterTest, FailuresNameTheSourceAndTheReasonAndAddNothing) {
    fetcher_.Answer("http://lists.example/missing.m3u", TFakeFetcher::TKind::NotFound);
    fetcher_.Answer("http://lists.example/huge.m3u", TFakeFetcher::TKind::TooLarge);
    fetcher_.Answer("http://lists.example/page.m3u", TFakeFetcher::TKind::Body,
                    "<!DOCTYPE html><html><body>Login</body></html>");
    struct Case {
        std::string source;
        std::string expected;
    };
    // Local failures come first: a file that is HTML, binary or empty, then a file that does not
    // exist. Address failures follow: not found, too large, and a page served in place of a
    // playlist.
    const Case cases[] = {
        {WriteFile("page.m3u", "<html><head><title>Not found</title></head></html>\n"),
         "is not a playlist that Vistrel can open"},
        {WriteFile("binary.m3u8", std::string("\x00\x01\x02\xff\xfe", 5)), "is not a playlist that Vistrel can open"},
        {WriteFile("empty.m3u", ""), "is not a playlist that Vistrel can open"},
        {(files_.Path() / "gone.m3u").string(), "could not be read: No such file or directory"},
        {"http://lists.example/missing.m3u", "could not be downloaded: The requested URL returned error: 404"},
        {"http://lists.example/huge.m3u", "could not be downloaded: it is larger than 200 MB"},
        {"http://lists.example/page.m3u", "is not a playlist that Vistrel can open"},
    };
    // Every case must give one error naming the quoted source, with no progress left showing and
    // nothing added to the library or the bar.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.source);
        playlistView_.errors.clear();
        OpenAndWait(item.source);
        ASSERT_EQ(playlistView_.errors.size(), 1u);
        EXPECT_THAT(playlistView_.errors[0], HasSubstr("\"" + item.source + "\""));
        EXPECT_THAT(playlistView_.errors[0], HasSubstr(item.expected));
        EXPECT_FALSE(playlistView_.progressShown);
        EXPECT_EQ(library_->Count(), 0);
        EXPECT_THAT(GroupCalls(), ElementsAre());
    }
    // Failed opens must not even create the store's index file.
    EXPECT_TRUE(store_->List().empty());
    EXPECT_FALSE(fs::exists(store_->IndexPath()));
}

TEST_F(PlaylistPresenterTest, TheSkippedEntriesAreCountedInTheNote) {
    // Only the rtmp entry is kept; the file and ftp entries are counted as skipped.
    OpenAndWait(WriteFile("mixed.m3u8", "#EXTM3U\n#EXTINF:-1,Good\nrtmp://live.example/a\n"
                                        "#EXTINF:-1,Local\nfile:///etc/passwd\n#EXTINF:-1,Ftp\nftp://x.example/b\n"));
    EXPECT_THAT(playlistView_.notes,
                ElementsAre("Playlist \"mixed\": 1 channel. 2 entries were skipped: the player does not take their "
                            "kind of address."));
}

TEST_F(PlaylistPresenterTest, SearchFindsDirectoryAndPlaylistChannelsAndFollowsChanges) {
    // What the window gathers for searching once it is shown is gathered again for the playlist.
    channels_->PrepareSearch();
    OpenAndWait(WriteFile("list.m3u", kNews));
    view_.TakeCalls();
    view_.TakeEntries();
    channels_->Search("News");
    std::vector<std::string> found;
    for (const auto& entry : view_.TakeEntries()) {
        found.push_back(entry.where + ": " + entry.caption);
    }
    EXPECT_THAT(found, ElementsAre("Search Results: News DE", "Search Results: News One",
                                   "Search Results: News Two"));

    // A playlist opened while the search shows runs the search again instead of the groups. Its
    // entry in two groups is found once.
    view_.TakeCalls();
    // The first entry's group title names two groups, A and B.
    OpenAndWait(WriteFile("more.m3u", "#EXTINF:-1 group-title=\"A;B\",More News\nhttp://more.example/\n"
                                      "#EXTINF:-1 group-title=\"B\",Last News\nhttp://last.example/\n"));
    found.clear();
    for (const auto& entry : view_.TakeEntries()) {
        found.push_back(entry.where + ": " + entry.caption);
    }
    EXPECT_THAT(found, ElementsAre("Search Results: News DE", "Search Results: News One",
                                   "Search Results: News Two", "Search Results: More News",
                                   "Search Results: Last News"));
    EXPECT_THAT(GroupCalls(), ElementsAre("ShowSearchResults(Search Results)"));
}

// Typing on narrows the last results; deleting, or a text elsewhere, searches everything again.
TEST_F(PlaylistPresenterTest, TypedSearchGivesTheSameResultsAsAFreshSearchAtEveryStep) {
    const std::string list = WriteFile("list.m3u", kNews);
    OpenAndWait(list);
    struct Step {
        std::string typed;
        std::vector<std::string> found;
    };
    // Each row is one keystroke after the one before. "News T" narrows to News Two; going back to
    // "News" searches everything again; "ews O" is not a longer form of "News", so it searches
    // afresh. An empty text shows nothing.
    const Step steps[] = {
        {"N", {"News DE", "News One", "News Two"}},
        {"Ne", {"News DE", "News One", "News Two"}},
        {"News ", {"News DE", "News One", "News Two"}},
        {"News T", {"News Two"}},
        {"News", {"News DE", "News One", "News Two"}},
        {"ews O", {"News One"}},
        {"Tunes", {"Tunes"}},
        {"u", {"Tunes"}},
        {"", {}},
        {"e", {"Das Erste", "News DE", "News One", "News Two", "Tunes", "Loose Channel"}},
    };
    view_.TakeEntries();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        channels_->Search(step.typed);
        std::vector<std::string> found;
        for (const auto& entry : view_.TakeEntries()) {
            found.push_back(entry.caption);
        }
        EXPECT_EQ(found, step.found);
    }

    // A playlist removed under the results leaves none of its channels behind, and the next key
    // narrows what is left.
    channels_->Search("News");
    // The file accepts the removal, because agreeToRemove starts out true.
    presenter_->Remove(list);
    std::vector<std::string> found;
    for (const auto& entry : view_.TakeEntries()) {
        found.push_back(entry.caption);
    }
    EXPECT_THAT(found, ElementsAre("News DE", "News One", "News Two", "News DE"));
    // Typing one more character narrows to what the refill left.
    channels_->Search("News ");
    found.clear();
    for (const auto& entry : view_.TakeEntries()) {
        found.push_back(entry.caption);
    }
    EXPECT_THAT(found, ElementsAre("News DE"));
}

TEST_F(PlaylistPresenterTest, PlayingSendsTheEntrysHeadersAndTheNextChannelGoesWithout) {
    OpenAndWait(WriteFile("headers.m3u",
                          "#EXTINF:-1 group-title=\"TV\" http-user-agent=\"Box/1.0\" http-referrer=\"http://ref.example/\",Guarded\n"
                          "#EXTVLCOPT:http-origin=http://origin.example\n"
                          "http://guarded.example/live.m3u8\n"
                          "#EXTINF:-1 group-title=\"TV\",Open\nhttp://open.example/live.m3u8\n"));
    std::vector<test::TFakeChannelView::TEntry> entries = view_.TakeEntries();
    view_.TakeCalls();

    // These first three selections are thrown away by TakeCalls below; they only set up the
    // selection that becomes a favourite.
    channels_->ChannelSelected(EntryNamed(entries, "Guarded"));
    channels_->ChannelSelected(EntryNamed(entries, "Open"));
    // A favourite keeps only the link; the headers are found by it.
    channels_->ChannelSelected(EntryNamed(entries, "Guarded"));
    channels_->AddSelectedToFavorites();
    TChannel& favorite = directory_->manager->Favorites(directory_->manager->FavoriteCount() - 1);
    view_.TakeCalls();
    // After the second TakeCalls, only the favourite and the directory channel are played: the
    // favourite gets the Guarded entry's headers, and Das Erste, a directory channel, is played
    // without any.
    channels_->ChannelSelected(favorite);
    channels_->ChannelSelected(EntryNamed(entries, "Das Erste"));

    std::vector<std::string> plays;
    for (const std::string& call : view_.TakeCalls()) {
        if (call.rfind("Play", 0) == 0) {
            plays.push_back(call);
        }
    }
    EXPECT_THAT(plays, ElementsAre("PlayWithHeaders(http://guarded.example/live.m3u8, Box/1.0, http://ref.example/, "
                                   "http://origin.example)",
                                   "Play(http://de.example/1)"));
}

TEST_F(PlaylistPresenterTest, ASingleQuotedUserAgentGoesWithItsChannelOnly) {
    OpenAndWait(WriteFile("headers.m3u", "#EXTINF:-1 user-agent='UA 2',Guarded\nhttp://guarded.example/a\n"
                                         "#EXTINF:-1,Open\nhttp://open.example/b\n"));
    std::vector<test::TFakeChannelView::TEntry> entries = view_.TakeEntries();
    view_.TakeCalls();
    channels_->ChannelSelected(EntryNamed(entries, "Guarded"));
    channels_->ChannelSelected(EntryNamed(entries, "Open"));
    std::vector<std::string> plays;
    for (const std::string& call : view_.TakeCalls()) {
        if (call.rfind("Play", 0) == 0) {
            plays.push_back(call);
        }
    }
    // The single-quoted user agent is read with its space kept. The absent referrer and origin
    // show as empty fields, and the next entry plays plainly.
    EXPECT_THAT(plays, ElementsAre("PlayWithHeaders(http://guarded.example/a, UA 2, , )", "Play(http://open.example/b)"));
}

TEST_F(PlaylistPresenterTest, RefreshReplacesOnlyWithAPlaylistAndFailuresKeepTheEarlierCopy) {
    const std::string address = "http://lists.example/tv.m3u";
    fetcher_.Answer(address, TFakeFetcher::TKind::Body, kNews);
    OpenAndWait(address);
    ASSERT_EQ(library_->Count(), 1);
    const std::string& id = address;
    EXPECT_TRUE(presenter_->IsFromAddress(id));
    // A download reports a percentage, unlike a file's -1.
    EXPECT_THAT(playlistView_.calls, Contains("ShowProgress(Downloading " + address + ", 100)"));
    // The entry without a group title is grouped under the address's host name.
    EXPECT_THAT(GroupCalls(), Contains("AddPlaylistGroup(lists.example (1), " + id + ")"));
    const std::string stored = store_->ReadCopy(library_->StoredOf(0));
    EXPECT_EQ(stored, kNews);

    struct Case {
        TFakeFetcher::TKind kind;
        std::string body;
        std::string error;
    };
    // Each failure must name its reason, keep the stored copy and the four entries, and leave the
    // bar unfilled.
    const Case failures[] = {
        {TFakeFetcher::TKind::Body, "<html><body>maintenance</body></html>", "is not a playlist"},
        {TFakeFetcher::TKind::NotFound, "", "404"},
        {TFakeFetcher::TKind::TooLarge, "", "larger than 200 MB"},
    };
    for (const Case& failure : failures) {
        SCOPED_TRACE(failure.error);
        playlistView_.errors.clear();
        fetcher_.Answer(address, failure.kind, failure.body);
        presenter_->Refresh(id);
        ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
        ASSERT_EQ(playlistView_.errors.size(), 1u);
        EXPECT_THAT(playlistView_.errors[0], HasSubstr(failure.error));
        EXPECT_EQ(store_->ReadCopy(library_->StoredOf(0)), kNews);
        EXPECT_EQ(library_->Items(0).EntryCount(), 4);
        EXPECT_THAT(GroupCalls(), ElementsAre());
    }

    const std::string newer = "#EXTINF:-1 group-title=\"Fresh\",New\nhttp://new.example/\n";
    fetcher_.Answer(address, TFakeFetcher::TKind::Body, newer);
    presenter_->Refresh(id);
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    EXPECT_EQ(library_->Count(), 1);
    EXPECT_EQ(store_->ReadCopy(library_->StoredOf(0)), newer);
    // A successful refresh refills the bar; the earlier groups are gone and only Fresh remains
    // after the directory's country.
    EXPECT_THAT(GroupCalls(), ElementsAre("AddGroup(Germany (2))", "AddPlaylistGroup(Fresh (1), " + id + ")"));

    // A file cannot be refreshed.
    const std::string local = WriteFile("local.m3u", kNews);
    OpenAndWait(local);
    // Opened from a path, not an address, so it is not refreshable.
    EXPECT_FALSE(presenter_->IsFromAddress(local));
}

// A list address that redirects to where the list really lies: its relative entries are relative to
// that place, when opened, refreshed and read again at the next start.
TEST_F(PlaylistPresenterTest, RelativeEntriesResolveAgainstTheAddressRedirectsLedTo) {
    const std::string address = "http://short.example/tv";
    const std::string relative = "#EXTINF:-1,One\nlive/one.m3u8\n#EXTINF:-1,Two\n../two.m3u8\n";
    // The fourth argument makes the fake report that redirects ended at the CDN address.
    fetcher_.Answer(address, TFakeFetcher::TKind::Body, relative, "http://cdn.example/lists/de/tv.m3u");
    OpenAndWait(address);
    ASSERT_EQ(library_->Count(), 1);
    auto links = [this] {
        std::vector<std::string> found;
        TChannelList& group = library_->Items(0).Groups(0);
        for (int i = 0; i < group.Count(); ++i) {
            found.emplace_back(group.Items(i).Link());
        }
        return found;
    };
    // Resolved against the redirect target: "live/one.m3u8" joins the folder /lists/de/, and
    // "../two.m3u8" climbs to /lists/.
    const std::vector<std::string> expected = {"http://cdn.example/lists/de/live/one.m3u8",
                                               "http://cdn.example/lists/two.m3u8"};
    EXPECT_EQ(links(), expected);
    EXPECT_EQ(library_->StoredOf(0).source, address);
    EXPECT_EQ(library_->StoredOf(0).fetchedFrom, "http://cdn.example/lists/de/tv.m3u");

    // Rebuilding the library reads the store again, so the redirect target must have been saved
    // with the copy for the links to match.
    MakeLibrary();
    ASSERT_EQ(library_->Count(), 1);
    EXPECT_EQ(links(), expected);

    // The list moved back to its own address: nothing of the earlier place is kept.
    fetcher_.Answer(address, TFakeFetcher::TKind::Body, relative);
    presenter_->Refresh(address);
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    EXPECT_EQ(links(), (std::vector<std::string>{"http://short.example/live/one.m3u8", "http://short.example/two.m3u8"}));
    EXPECT_EQ(library_->StoredOf(0).fetchedFrom, "");
}

TEST_F(PlaylistPresenterTest, CancelEndsADownloadWithoutAMessageAndTheWindowGoesOn) {
    const std::string address = "http://lists.example/slow.m3u";
    fetcher_.Answer(address, TFakeFetcher::TKind::Held);
    // The Held answer blocks the background fetch until it is cancelled.
    presenter_->Open(address);
    // The fetch waits in the background while the main thread goes on.
    ASSERT_TRUE(RunUntil([&] { return fetcher_.held.load(); }));
    EXPECT_TRUE(playlistView_.progressShown);
    // The channel bar still answers a search while the download is blocked; only the directory's
    // Das Erste matches.
    channels_->Search("Erste");
    EXPECT_THAT(view_.TakeEntries().size(), 1u);
    presenter_->Cancel();
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    EXPECT_FALSE(playlistView_.progressShown);
    EXPECT_TRUE(playlistView_.errors.empty());
    EXPECT_EQ(library_->Count(), 0);

    // The next open works as ever.
    OpenAndWait(WriteFile("after.m3u", kNews));
    EXPECT_EQ(library_->Count(), 1);
}

TEST_F(PlaylistPresenterTest, SeveralOpensRunOneAfterTheOtherInTheirOrder) {
    const std::string first = WriteFile("first.m3u", "#EXTINF:-1,A\nhttp://a.example/\n");
    const std::string second = WriteFile("second.m3u", "#EXTINF:-1,B\nhttp://b.example/\n");
    // Both opens are started before the loop runs; the library must list them in the order they
    // were started.
    presenter_->Open(first);
    presenter_->Open(second);
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    ASSERT_EQ(library_->Count(), 2);
    EXPECT_EQ(library_->Items(0).Name(), "first");
    EXPECT_EQ(library_->Items(1).Name(), "second");
}

// The copy of a large list is written on the background thread, before the window hears that the
// list was read; the window's thread only renames it into place. A refresh of a list removed
// meanwhile leaves nothing behind.
TEST_F(PlaylistPresenterTest, TheCopyIsWrittenOffTheWindowsThreadAndNothingStagedStays) {
    const std::string address = "http://lists.example/tv.m3u";
    fetcher_.Answer(address, TFakeFetcher::TKind::Body, kNews);
    const std::string folder = store_->CopyFolder();
    auto entries = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };
    // Waits without handling the window's events, which Finish would arrive through.
    auto stagedWithoutTheWindow = [&folder] {
        for (int tries = 0; tries < 1000; ++tries) {
            if (fs::exists(folder)) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    if (entry.path().filename().string().rfind(".staged.m3u8.", 0) == 0) {
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };

    presenter_->Open(address);
    ASSERT_TRUE(stagedWithoutTheWindow());
    // Still zero because the loop has not run, so the copy was staged before the window learned of
    // the result.
    EXPECT_EQ(library_->Count(), 0);
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    ASSERT_EQ(library_->Count(), 1);
    EXPECT_EQ(store_->ReadCopy(library_->StoredOf(0)), kNews);
    // After it finishes, only the renamed copy, named after the stored id, is left in the folder.
    EXPECT_EQ(entries(), (std::vector<std::string>{StoredId(0) + ".m3u8"}));

    fetcher_.Answer(address, TFakeFetcher::TKind::Body, "#EXTINF:-1,Newer\nhttp://new.example/\n");
    presenter_->Refresh(address);
    ASSERT_TRUE(stagedWithoutTheWindow());
    playlistView_.agreeToRemove = true;
    // Removed while the refresh's staged copy exists; afterwards the folder must be empty and no
    // error shown.
    presenter_->Remove(address);
    ASSERT_TRUE(RunUntil([&] { return !presenter_->Busy(); }));
    EXPECT_EQ(library_->Count(), 0);
    EXPECT_TRUE(playlistView_.errors.empty());
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(PlaylistPresenterTest, RemoveAsksFirstAndOpenedPlaylistsComeBackAtTheNextStart) {
    const std::string keep = WriteFile("keep.m3u", kNews);
    const std::string drop = WriteFile("drop.m3u", "#EXTINF:-1 group-title=\"Drop\",Gone\nhttp://gone.example/\n");
    OpenAndWait(keep);
    OpenAndWait(drop);
    ASSERT_EQ(library_->Count(), 2);
    const std::string dropId = StoredId(1);

    // Declining leaves the library as it was, but the question must still have been asked with the
    // playlist's name.
    playlistView_.agreeToRemove = false;
    presenter_->Remove(drop);
    EXPECT_THAT(playlistView_.calls, Contains("ConfirmRemovePlaylist(drop)"));
    EXPECT_EQ(library_->Count(), 2);

    playlistView_.agreeToRemove = true;
    view_.TakeCalls();
    presenter_->Remove(drop);
    EXPECT_EQ(library_->Count(), 1);
    std::vector<std::string> groups = GroupCalls();
    EXPECT_THAT(groups, Contains("AddPlaylistGroup(News (2), " + keep + ")"));
    EXPECT_THAT(groups, testing::Not(Contains(HasSubstr("Drop"))));
    // Removing also deletes the stored copy on disk.
    EXPECT_FALSE(fs::exists(store_->CopyPath(dropId)));

    // The next start reads what was kept.
    MakeLibrary();
    view_.TakeCalls();
    // The first toggle groups by category, adding the News category plus the playlist's three
    // groups, four calls dropped below. The second toggle returns to grouping by country.
    channels_->ToggleGrouping();
    channels_->ToggleGrouping();
    std::vector<std::string> afterStart = GroupCalls();
    afterStart.erase(afterStart.begin(), afterStart.begin() + 4);
    EXPECT_THAT(afterStart, ElementsAre("AddGroup(Germany (2))", "AddPlaylistGroup(News (2), " + keep + ")",
                                        "AddPlaylistGroup(Music (1), " + keep + ")",
                                        "AddPlaylistGroup(keep (1), " + keep + ")"));
}

} // namespace
} // namespace vistrel
