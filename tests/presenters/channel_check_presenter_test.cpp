/*
 * Tests the channel check presenter. The fixture gives it a factory that builds fake checks,
 * keeping each check's probes and callbacks, so the test can answer as the checker's thread would.
 * Answers only take effect once Deliver runs what they posted to the main-thread loop. A failure
 * sets a mark with the reason and the fixed clock time, a play clears a mark, and the view gets
 * progress lines and a final count of failures. The last test uses the real checker against a
 * local HTTP server and checks the marks file.
 */
#include "core/Channel.h"
#include "core/ChannelMarks.h"
#include "core/M3uReader.h"
#include "core/Playlist.h"
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "presenters/ChannelCheckPresenter.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "threads/MainThreadLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class TFakeCheckView : public IChannelCheckView {
public:
    // Progress is recorded as the text plus done/total.
    void ShowCheckProgress(const std::string& text, int done, int total) override {
        calls.push_back("Progress(" + text + ", " + std::to_string(done) + "/" + std::to_string(total) + ")");
    }
    void ShowCheckFinished(const std::string& text) override { calls.push_back("Finished(" + text + ")"); }

    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;
};

// A check that the test answers by hand, as the checker's thread would.
struct TFakeCheck : IStreamCheck {
    // Only counts the cancel, through the fixture's counter.
    void Cancel() override { ++*cancels; }
    std::vector<TStreamProbe> probes;
    TStreamChecker::TVerdictEvent onVerdict;
    TStreamChecker::TFinishedEvent onFinished;
    // Kept by the test: the presenter lets the check go once it is cancelled.
    int* cancels = nullptr;
};

class ChannelCheckPresenterTest : public testing::Test {
protected:
    // The check's ownership goes to the presenter while a raw pointer stays in checks_. The test
    // may use that pointer only while the presenter still holds the check.
    ChannelCheckPresenterTest()
        : presenter_(view_, marks_, loop_,
                     [this](std::vector<TStreamProbe> probes, TStreamChecker::TVerdictEvent onVerdict,
                            TStreamChecker::TFinishedEvent onFinished) -> std::unique_ptr<IStreamCheck> {
                         auto check = std::make_unique<TFakeCheck>();
                         check->probes = std::move(probes);
                         check->onVerdict = std::move(onVerdict);
                         check->onFinished = std::move(onFinished);
                         check->cancels = &cancels_;
                         checks_.push_back(check.get());
                         return check;
                     }) {
        // A fixed clock, so every mark's time is a known value.
        presenter_.Now = [] { return std::int64_t{1765584300}; };
    }

    // The channels are kept in channels_, so the pointers given to the presenter stay valid. Each
    // name is made from its link.
    std::vector<const TChannel*> Channels(const std::vector<std::string>& links) {
        std::vector<const TChannel*> list;
        for (const std::string& link : links) {
            channels_.push_back(std::make_unique<TChannel>("name of " + link, link));
            list.push_back(channels_.back().get());
        }
        return list;
    }
    // Runs what the checker's reports posted to the main thread.
    void Deliver() {
        // Runs until nothing is pending, with a zero wait, so events posted while others run are
        // handled too.
        while (loop_.PendingCount() > 0) {
            loop_.ProcessEvents(0);
        }
    }
    // Lists the probes' links in the order the presenter built them.
    static std::vector<std::string> Links(const TFakeCheck& check) {
        std::vector<std::string> links;
        for (const TStreamProbe& probe : check.probes) {
            links.push_back(probe.Link);
        }
        return links;
    }

    TFakeCheckView view_;
    TChannelMarks marks_;
    TMainThreadLoop loop_;
    std::vector<std::unique_ptr<TChannel>> channels_;
    std::vector<TFakeCheck*> checks_;
    int cancels_ = 0;
    // Declared last, so it is built after the view, marks, loop and counter it uses and is
    // destroyed before them.
    TChannelCheckPresenter presenter_;
};

TEST_F(ChannelCheckPresenterTest, MarksUpdateAsAnswersArriveAndTheEndSaysHowManyFail) {
    // b's old mark must be cleared by a play. The mark for elsewhere belongs to no channel in the
    // group and must survive.
    marks_.Set("http://b/", {"old", 1});
    marks_.Set("http://elsewhere/", {"not in this group", 2});
    std::vector<std::string> changed;
    marks_.OnChanged = [&changed](const std::string& link) { changed.push_back(link); };

    presenter_.CheckChannels(Channels({"http://a/", "http://b/", "http://a/", "mms://c/", ""}));
    ASSERT_EQ(checks_.size(), 1u);
    TFakeCheck& check = *checks_[0];
    // Each address once, only those of the group.
    EXPECT_THAT(Links(check), ElementsAre("http://a/", "http://b/", "mms://c/"));
    // Progress appears at once, at 0 of 3.
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Progress(Checking channels: 0 of 3, 0/3)"));
    EXPECT_TRUE(presenter_.IsChecking());

    // Reports come from another thread and count only once the main thread runs them.
    check.onVerdict(0, {TStreamState::Fails, "HTTP 404"});
    // The verdict has only been posted, so neither the view nor the marks change yet.
    EXPECT_THAT(view_.TakeCalls(), IsEmpty());
    EXPECT_EQ(marks_.Find("http://a/"), nullptr);
    Deliver();
    ASSERT_NE(marks_.Find("http://a/"), nullptr);
    // The mark holds the verdict's reason and the fixed clock time.
    EXPECT_EQ(*marks_.Find("http://a/"), (TChannelMark{"HTTP 404", 1765584300}));
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Progress(Checking channels: 1 of 3, 1/3)"));

    // A play at index 1 clears b's mark. NotChecked at index 2 leaves c without a mark and does
    // not count as a failure.
    check.onVerdict(1, {TStreamState::Plays, ""});
    check.onVerdict(2, {TStreamState::NotChecked, ""});
    check.onFinished(false);
    Deliver();
    EXPECT_EQ(marks_.Find("http://b/"), nullptr);
    EXPECT_EQ(marks_.Find("mms://c/"), nullptr);
    EXPECT_NE(marks_.Find("http://elsewhere/"), nullptr);
    // OnChanged fires for the mark set on a and the mark cleared from b, but not for c, which
    // never had one.
    EXPECT_THAT(changed, ElementsAre("http://a/", "http://b/"));
    // Only the Fails verdict counts, so the end reads 1 of 3.
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Progress(Checking channels: 2 of 3, 2/3)",
                                               "Progress(Checking channels: 3 of 3, 3/3)",
                                               "Finished(Channels that do not play: 1 of 3)"));
    EXPECT_FALSE(presenter_.IsChecking());
}

TEST_F(ChannelCheckPresenterTest, PlaylistChannelsAreCheckedWithTheirOwnHeaders) {
    test::TempDir data;
    TPlaylistStore store([&data] { return data.Path().string() + "/"; });
    TPlaylistLibrary library(store);
    // The first entry carries a user agent attribute and an EXTVLCOPT referrer; the second entry
    // carries neither.
    const std::string bytes = "#EXTM3U\n"
                              "#EXTINF:-1 group-title=\"News\" http-user-agent=\"Box/1.0\",With agent\n"
                              "#EXTVLCOPT:http-referrer=http://site/\n"
                              "http://a/\n"
                              "#EXTINF:-1 group-title=\"News\",Plain\n"
                              "http://b/\n";
    TPlaylist& playlist = library.Add(ReadM3u(bytes, "list", ""), "/tmp/list.m3u", bytes, 1);
    // Lets the presenter look up each channel's playlist headers by its address.
    presenter_.UsePlaylists(&library);

    // The group's own channels, and a favourite made from the first (a copy with the same address).
    std::vector<const TChannel*> channels;
    for (int i = 0; i < playlist.Groups(0).Count(); ++i) {
        channels.push_back(&playlist.Groups(0).Items(i));
    }
    // A separate TChannel outside the playlist that has the same address.
    TChannel favourite("With agent", "http://a/");
    presenter_.CheckChannels(channels);
    ASSERT_EQ(checks_.size(), 1u);
    using THeaders = std::vector<std::pair<std::string, std::string>>;
    ASSERT_EQ(checks_[0]->probes.size(), 2u);
    // The headers come in the order User-Agent, then Referer.
    EXPECT_EQ(checks_[0]->probes[0].Headers, (THeaders{{"User-Agent", "Box/1.0"}, {"Referer", "http://site/"}}));
    EXPECT_EQ(checks_[0]->probes[1].Headers, THeaders{});
    // The first check is finished before the next start, since a second start is ignored while one
    // runs.
    checks_[0]->onFinished(true);
    Deliver();

    presenter_.CheckChannels({&favourite});
    ASSERT_EQ(checks_.size(), 2u);
    ASSERT_EQ(checks_[1]->probes.size(), 1u);
    // The copy outside the playlist gets the same headers, so they are found by address and not by
    // object.
    EXPECT_EQ(checks_[1]->probes[0].Headers, (THeaders{{"User-Agent", "Box/1.0"}, {"Referer", "http://site/"}}));
}

TEST_F(ChannelCheckPresenterTest, OnlyOneCheckAtATime) {
    presenter_.CheckChannels(Channels({"http://a/"}));
    // Started while the first check runs: no check is built for it, and it is not kept for later
    // either.
    presenter_.CheckChannels(Channels({"http://b/"}));
    ASSERT_EQ(checks_.size(), 1u);
    EXPECT_THAT(Links(*checks_[0]), ElementsAre("http://a/"));
    checks_[0]->onVerdict(0, {TStreamState::Plays, ""});
    checks_[0]->onFinished(false);
    Deliver();
    // Once it has ended, the next may start.
    presenter_.CheckChannels(Channels({"http://b/"}));
    ASSERT_EQ(checks_.size(), 2u);
    EXPECT_THAT(Links(*checks_[1]), ElementsAre("http://b/"));
}

TEST_F(ChannelCheckPresenterTest, CancelStopsAtOnceAndLateAnswersChangeNothing) {
    presenter_.CheckChannels(Channels({"http://a/", "http://b/"}));
    TFakeCheck* check = checks_[0];
    check->onVerdict(0, {TStreamState::Fails, "refused"});
    Deliver();
    view_.TakeCalls();
    // An answer already on its way when the user cancels.
    check->onVerdict(1, {TStreamState::Fails, "late"});
    // A copy of the callback, kept so the test can still call it after the presenter has let the
    // check go.
    auto onVerdict = check->onVerdict;
    // Cancels the check once and reports the end at once. The verdict posted before the cancel is
    // not counted, so the final line reads 1 of 1.
    presenter_.CancelCheck();
    EXPECT_EQ(cancels_, 1);
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Finished(Channels that do not play: 1 of 1)"));
    EXPECT_FALSE(presenter_.IsChecking());
    // The late verdict posted before the cancel now runs and is ignored, as is the one after it,
    // so b stays unmarked.
    Deliver();
    onVerdict(1, {TStreamState::Fails, "later still"});
    Deliver();
    EXPECT_EQ(marks_.Find("http://b/"), nullptr);
    EXPECT_NE(marks_.Find("http://a/"), nullptr);
    EXPECT_THAT(view_.TakeCalls(), IsEmpty());
}

TEST_F(ChannelCheckPresenterTest, AGroupWithoutAddressesEndsAtOnce) {
    // Both links are empty, so no check is built and the end reads 0 of 0 straight away.
    presenter_.CheckChannels(Channels({"", ""}));
    EXPECT_TRUE(checks_.empty());
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Finished(Channels that do not play: 0 of 0)"));
    EXPECT_FALSE(presenter_.IsChecking());
}

// The presenter with the real checker against a local server: marks reach the file.
TEST(ChannelCheckWithServer, MarksDeadStreamsAndClearsGoodOnesInTheFile) {
    test::LocalHttpServer server;
    // /good.ts serves 8192 bytes and /moved.ts redirects to it. /dead.ts is not served, and port 1
    // refuses connections.
    test::HttpResponse stream;
    stream.Body = std::string(8192, 'G');
    server.Serve("/good.ts", stream);
    server.Redirect("/moved.ts", "/good.ts");
    test::TempDir folder;
    const std::string path = (folder / "marks.xml").string();
    TChannelMarks marks(path);
    // A stale mark that the good stream's play must clear.
    marks.Set(server.Url("/good.ts"), {"failed yesterday", 1});
    TMainThreadLoop loop;
    TFakeCheckView view;
    std::vector<std::unique_ptr<TChannel>> channels;
    std::vector<const TChannel*> group;
    for (const char* target : {"/good.ts", "/moved.ts", "/dead.ts"}) {
        channels.push_back(std::make_unique<TChannel>(target, server.Url(target)));
        group.push_back(channels.back().get());
    }
    channels.push_back(std::make_unique<TChannel>("refused", "http://127.0.0.1:1/live"));
    group.push_back(channels.back().get());
    {
        // Without a factory the real checker is used. The scope ends before the file is read, so
        // the presenter is destroyed first.
        TChannelCheckPresenter presenter(view, marks, loop);
        presenter.CheckChannels(group);
        // Runs the loop until the check ends or 20 seconds pass.
        ASSERT_TRUE(loop.RunUntil([&presenter] { return !presenter.IsChecking(); }, 20s));
    }
    // dead and refused fail, while the redirect is followed to a good stream, giving 2 of 4.
    EXPECT_EQ(view.calls.back(), "Finished(Channels that do not play: 2 of 4)");
    // A fresh object loaded from the same path shows that the marks reached the file.
    TChannelMarks reread(path);
    reread.Load();
    EXPECT_EQ(reread.Count(), 2u);
    ASSERT_NE(reread.Find(server.Url("/dead.ts")), nullptr);
    EXPECT_EQ(reread.Find(server.Url("/dead.ts"))->Reason, "HTTP 404");
    EXPECT_NE(reread.Find("http://127.0.0.1:1/live"), nullptr);
    EXPECT_EQ(reread.Find(server.Url("/good.ts")), nullptr);
}

} // namespace
} // namespace vistrel
