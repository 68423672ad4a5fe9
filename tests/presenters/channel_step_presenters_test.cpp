// Zapping through a group, and the channel remembered for the next start.

#include "core/Settings.h"
#include "presenters/ChannelStepPresenter.h"
#include "presenters/LastChannelPresenter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel {
namespace {

// A group of the bar as a count and a selected entry; records what it was asked to play.
class TFakeChannelStepView : public IChannelStepView {
public:
    int CurrentGroupEntryCount() override { return count; }
    int CurrentGroupSelectedEntry() override { return selected; }
    void PlayCurrentGroupEntry(int entry) override {
        played.push_back(entry);
        selected = entry;
    }

    int count = 0;
    int selected = -1;
    std::vector<int> played;
};

TEST(ChannelStepPresenterTest, StepsThroughTheGroupAndWrapsAround) {
    struct Case {
        const char* label;
        int count;
        int selected;
        bool next;
        std::vector<int> played;
    };
    const Case cases[] = {
        {"next from the middle", 5, 2, true, {3}},
        {"previous from the middle", 5, 2, false, {1}},
        {"next after the last is the first", 5, 4, true, {0}},
        {"previous before the first is the last", 5, 0, false, {4}},
        {"next with nothing selected starts at the top", 3, -1, true, {0}},
        {"previous with nothing selected starts at the bottom", 3, -1, false, {2}},
        {"a selection beyond the group, left by a removal, counts as none", 3, 7, true, {0}},
        {"one entry plays itself again", 1, 0, true, {0}},
        {"an empty group plays nothing", 0, -1, true, {}},
        {"no group plays nothing", 0, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFakeChannelStepView view;
        view.count = c.count;
        view.selected = c.selected;
        TChannelStepPresenter presenter(view);
        if (c.next) {
            presenter.PlayNext();
        } else {
            presenter.PlayPrevious();
        }
        EXPECT_EQ(view.played, c.played);
    }
}

TEST(ChannelStepPresenterTest, GoesOnFromTheEntryItPlayed) {
    TFakeChannelStepView view;
    view.count = 3;
    TChannelStepPresenter presenter(view);
    for (int step = 0; step < 4; ++step) {
        presenter.PlayNext();
    }
    presenter.PlayPrevious();
    presenter.PlayPrevious();
    EXPECT_EQ(view.played, (std::vector<int>{0, 1, 2, 0, 2, 1}));
}

class TFakeLastChannelView : public ILastChannelView {
public:
    void PlayRememberedChannel(const std::string& name, const std::string& link) override {
        played.push_back(name + " | " + link);
    }
    std::vector<std::string> played;
};

class LastChannelPresenterTest : public testing::Test {
protected:
    test::TempDir home_;
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", home_.Path().string()};
    TSettings settings_;
    TFakeLastChannelView view_;
};

// Steps a user takes: "A" and "B" choose a channel, "typed" and "blanks" give the player a typed
// link, "start" is the player starting what it was given last.
TEST_F(LastChannelPresenterTest, RemembersTheLastChannelThatStarted) {
    struct Case {
        const char* label;
        std::vector<std::string> steps;
        std::string remembered; // the channel's name, or "" for the one remembered before
    };
    const Case cases[] = {
        {"chosen and started", {"A", "start"}, "Arte"},
        {"the later of two", {"A", "start", "B", "start"}, "TF1 & Co"},
        {"chosen, never started", {"A", "start", "B"}, "Arte"},
        {"chosen, then another before it started", {"A", "B", "start"}, "TF1 & Co"},
        {"a typed link started instead", {"A", "start", "B", "typed", "start"}, "Arte"},
        {"blanks typed play nothing", {"B", "blanks", "start"}, "TF1 & Co"},
        {"started twice", {"A", "start", "start"}, "Arte"},
        {"nothing chosen", {"start", "typed", "start"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings_.SetLastChannelName("Before");
        settings_.SetLastChannelLink("http://before/live");
        TLastChannelPresenter presenter(view_, settings_);
        for (const std::string& step : c.steps) {
            if (step == "A") {
                presenter.ChannelChosen("Arte", "http://arte/live");
            } else if (step == "B") {
                presenter.ChannelChosen("TF1 & Co", "http://tf1/live?a&b");
            } else if (step == "typed") {
                presenter.LinkTyped(" http://typed/live ");
            } else if (step == "blanks") {
                presenter.LinkTyped(" \t ");
            } else {
                presenter.PlayStarted();
            }
        }
        const std::string expected = c.remembered.empty() ? "Before" : c.remembered;
        EXPECT_EQ(settings_.LastChannelName(), expected);
        EXPECT_EQ(settings_.LastChannelLink(), expected == "Arte"       ? "http://arte/live"
                                               : expected == "TF1 & Co" ? "http://tf1/live?a&b"
                                                                        : "http://before/live");
    }
    EXPECT_TRUE(view_.played.empty()) << "remembering plays nothing";
}

TEST_F(LastChannelPresenterTest, PlaysTheRememberedChannelOnceAtTheFirstShowWhenAsked) {
    struct Case {
        const char* label;
        bool playAtStart;
        std::string name, link;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"asked for, with a channel", true, "Arte", "http://arte/live", {"Arte | http://arte/live"}},
        {"not asked for", false, "Arte", "http://arte/live", {}},
        {"asked for, nothing played yet", true, "", "", {}},
        {"asked for, a link of blanks", true, "Arte", " \t ", {}},
        {"asked for, a link without a name", true, "", "http://x", {" | http://x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFakeLastChannelView view;
        settings_.SetPlayLastChannelAtStart(c.playAtStart);
        settings_.SetLastChannelName(c.name);
        settings_.SetLastChannelLink(c.link);
        TLastChannelPresenter presenter(view, settings_);
        presenter.WindowShown();
        // Shown again after being minimised: the user's own choice since then stays.
        presenter.WindowShown();
        EXPECT_EQ(view.played, c.played);
    }
}

} // namespace
} // namespace vistrel
