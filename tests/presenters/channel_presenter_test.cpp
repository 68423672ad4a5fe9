/*
 * Checks TChannelPresenter by driving it against a fake view that records each call as text, and a
 * directory fixture built from country and category XML documents. Most tests go through Load,
 * which rebuilds the fixture and presenter, runs Initialize and then drains the view's recorded
 * calls and entries, so later expectations see only what the step under test produced. The browser
 * callback is replaced by a lambda that records each link and returns browserStart_, so a test
 * chooses how opening a link turns out. Expectations compare exact call sequences, so the order in
 * which the presenter clears, adds groups and entries, and retranslates is part of what is
 * checked.
 */
#include "core/ChannelMarks.h"
#include "languages/Gettext.h"
#include "platform/Folders.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/DirectoryFixture.h"
#include "presenters/FakeChannelView.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::CategoryXml;
using test::CountryXml;
using test::Document;
using testing::ElementsAre;
using testing::IsEmpty;

// A one-pixel icon file, as countries.xml carries flags.
constexpr const char* ValidIcon =
    "AAABAAEAAQEAAAEAIAAwAAAAFgAAACgAAAABAAAAAgAAAAEAIAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAAAP//AAAAAA==";

// Keeps one fake view for the whole test while Load rebuilds directory and presenter; members are
// destroyed in reverse order, so presenter_ goes before directory_ and view_, which it refers to.
class ChannelPresenterTest : public testing::Test {
public:
    // Replaces any earlier fixture, so a test may call Load more than once, as the loops over
    // cases do.
    void Load(const std::string& countries, const std::string& categories) {
        // The presenter lets go of the directory it watches before that directory goes.
        presenter_.reset();
        directory_ = std::make_unique<test::TDirectoryFixture>(Document(countries), Document(categories));
        presenter_ = std::make_unique<TChannelPresenter>(view_, *directory_->manager, *directory_->settings,
                                                         [this](const std::string& link) {
                                                             browserLinks_.push_back(link);
                                                             return browserStart_;
                                                         });
        presenter_->Initialize();
        // Draining both records after Initialize means each test's expectations start from
        // nothing.
        view_.TakeCalls();
        view_.TakeEntries();
    }

    // The item-th channel of the country-th country in the manager, the same order the country
    // groups appear in.
    TChannel& CountryChannel(int country, int item) {
        return directory_->manager->Countries(country).Items(item);
    }

    test::TFakeChannelView view_;
    std::unique_ptr<test::TDirectoryFixture> directory_;
    std::unique_ptr<TChannelPresenter> presenter_;
    // Every link handed to the browser callback, in order.
    std::vector<std::string> browserLinks_;
    // The outcome the browser callback reports; a started browser unless a test sets another.
    TBrowserStart browserStart_ = TBrowserStart::Started;
};

// Opening of the message shown when no browser opens a typed link; the link itself is appended
// after it.
const std::string kNoBrowser =
    "No web browser was found to open this link. You can copy it and open it yourself:\n\n";

// Builds the presenter by hand instead of with Load, so the whole call record of Initialize is
// kept and checked.
TEST_F(ChannelPresenterTest, InitializeGroupsByCountryThenFillsTheUsersGroups) {
    // Italy follows Spain in the document yet is listed first, and Countries(1) below is Spain, so
    // countries come ordered by name; Italy's icon gives it an icon group shown collapsed.
    directory_ = std::make_unique<test::TDirectoryFixture>(
        Document(CountryXml("Spain", {"TVE|http://tve"}) + CountryXml("Italy", {}, ValidIcon)), Document(""));
    directory_->manager->AddCustomChannel("Mine", "http://mine");
    directory_->manager->AddFavorite(directory_->manager->Countries(1).Items(0));
    directory_->settings->SetLanguage("en");

    // A null browser callback is enough when nothing here opens a link.
    TChannelPresenter presenter(view_, *directory_->manager, *directory_->settings, nullptr);
    presenter.Initialize();

    // Groups are cleared once when grouping is set and again after the language is applied; the
    // user's channels and favourites come as entries of the fixed My Channels and My Favorites
    // groups after the country groups.
    EXPECT_THAT(view_.calls,
                ElementsAre("SetGroupByCaption(true)", "ClearChannelGroups", "SetRightToLeft(false)",
                            "Retranslate", "SetLanguage(en)", "ClearChannelGroups",
                            "AddIconGroup(Italy (0), 1 image(s), collapsed)", "AddGroup(Spain (1))",
                            "Entry(Spain (1): TVE)", "Entry(My Channels: Mine)", "Entry(My Favorites: TVE)"));
    EXPECT_TRUE(presenter.GroupByCountry());
    EXPECT_EQ(presenter.SelectedChannel(), nullptr);
    EXPECT_FALSE(presenter.PlayingTypedLink());
}

// Doubling keeps an ampersand from being read as a mnemonic in country captions; category groups
// keep a single one.
TEST_F(ChannelPresenterTest, CaptionsDoubleAmpersandsOnlyForCountries) {
    Load(CountryXml("Tom &amp; Jerry", {"A|a", "B|b", "C|c"}),
         CategoryXml("Tom &amp; Jerry", {"A|a", "B|b", "C|c"}));

    // ClearSearch refills the bar in the current grouping, which is by country after Load.
    presenter_->ClearSearch();
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("ClearChannelGroups", "AddGroup(Tom && Jerry (3))", "Entry(Tom && Jerry (3): A)",
                            "Entry(Tom && Jerry (3): B)", "Entry(Tom && Jerry (3): C)"));
    presenter_->ToggleGrouping();
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("SetGroupByCaption(false)", "ClearChannelGroups",
                            "AddCategoryGroup(Tom & Jerry (3))", "Entry(Tom & Jerry (3): A)",
                            "Entry(Tom & Jerry (3): B)", "Entry(Tom & Jerry (3): C)"));
}

// reservedLinks maps each group caption to the number of links announced before its entries, so
// even Italy with no links is told 0.
TEST_F(ChannelPresenterTest, EachGroupIsToldHowManyLinksFollowInEitherGrouping) {
    Load(CountryXml("Spain", {"A|a", "B|b"}) + CountryXml("Italy", {}),
         CategoryXml("Others", {"B|b"}) + CategoryXml("News", {"A|a", "C|c", "D|d"}));
    using Reserved = std::map<std::string, int>;

    // Cleared first so only the counts of this one refill are compared.
    view_.reservedLinks.clear();
    presenter_->ClearSearch();
    EXPECT_EQ(view_.reservedLinks, (Reserved{{"Italy (0)", 0}, {"Spain (2)", 2}}));
    view_.reservedLinks.clear();
    presenter_->ToggleGrouping();
    EXPECT_EQ(view_.reservedLinks, (Reserved{{"News (3)", 3}, {"Others (1)", 1}}));
}

// The first flag is not icon data, so that group falls back to a plain AddGroup and the valid one
// still gets its image.
TEST_F(ChannelPresenterTest, FlagBytesThatAreNoIconGiveAGroupWithoutImage) {
    Load(CountryXml("Broken", {}, "bm90IGFuIGljb24=") + CountryXml("Flagged", {}, ValidIcon), "");
    presenter_->ClearSearch();
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("ClearChannelGroups", "AddGroup(Broken (0))",
                                               "AddIconGroup(Flagged (0), 1 image(s), collapsed)"));
}

// With an empty directory each toggle only switches grouping and clears, and two toggles land back
// on country grouping.
TEST_F(ChannelPresenterTest, EmptyDirectoryShowsOnlyTheFixedGroupsEitherWay) {
    Load("", "");
    presenter_->ToggleGrouping();
    presenter_->ToggleGrouping();
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("SetGroupByCaption(false)", "ClearChannelGroups",
                                               "SetGroupByCaption(true)", "ClearChannelGroups"));
    EXPECT_TRUE(presenter_->GroupByCountry());
}

TEST_F(ChannelPresenterTest, OthersComesLastAndOnlyTheLastOneNamedExactlySoCounts) {
    struct Case {
        std::string categories;
        std::vector<std::string> groups;
    };
    // An exact Others goes last; a lowercase others keeps its place; of two named Others only the
    // last, with 2 links, stays, and the first with 1 link is dropped.
    const Case cases[] = {
        {CategoryXml("News", {}) + CategoryXml("Others", {}) + CategoryXml("Sports", {}),
         {"News (0)", "Sports (0)", "Others (0)"}},
        {CategoryXml("others", {}) + CategoryXml("News", {}), {"others (0)", "News (0)"}},
        {CategoryXml("Others", {"A|a"}) + CategoryXml("News", {}) + CategoryXml("Others", {"B|b", "C|c"}),
         {"News (0)", "Others (2)"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.categories);
        // Each case gets its own fresh directory, so the cases do not see each other's categories.
        Load("", item.categories);
        presenter_->ToggleGrouping();
        std::vector<std::string> groups;
        for (const std::string& call : view_.TakeCalls()) {
            if (call.rfind("AddCategoryGroup(", 0) == 0) {
                // 17 is the length of "AddCategoryGroup(" and one more drops the closing
                // parenthesis, so "AddCategoryGroup(News (0))" gives "News (0)".
                groups.push_back(call.substr(17, call.size() - 18));
            }
        }
        EXPECT_EQ(groups, item.groups);
    }
}

// Only country channel names are searched: the category-only channel is never found, the nameless
// channel never matches, and an empty text finds nothing.
TEST_F(ChannelPresenterTest, SearchMatchesCountryChannelNamesCaseSensitively) {
    Load(CountryXml("A", {"World News|1", "world news|2", "|3"}) + CountryXml("B", {"Sports News|4"}),
         CategoryXml("Only here", {"Category News|5"}));
    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"News", {"World News", "Sports News"}},
        {"news", {"world news"}},
        {"", {}},
        {"Category", {}},
        {"nothing", {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        presenter_->Search(item.text);
        std::vector<std::string> calls = view_.TakeCalls();
        ASSERT_FALSE(calls.empty());
        // Every search first shows the results pane, even when nothing matches.
        EXPECT_EQ(calls[0], "ShowSearchResults(Search Results)");
        std::vector<std::string> found;
        for (const auto& entry : view_.TakeEntries()) {
            EXPECT_EQ(entry.where, "Search Results");
            found.push_back(entry.caption);
        }
        EXPECT_EQ(found, item.found);
    }
    // Searching leaves the grouping by country.
    EXPECT_TRUE(presenter_->GroupByCountry());
}

// A longer text looks only at the last results; the view is handed the very results it shows
// when none dropped out, so that it can leave the bar as it is.
TEST_F(ChannelPresenterTest, TypingOnNarrowsInOrderAndHandsOnTheSameResultsWhenNoneDropOut) {
    Load(CountryXml("A", {"News One|1", "Sports|2", "News Two|3"}) +
             CountryXml("B", {"Weather News|4", "News One HD|5"}),
         "");
    struct Step {
        std::string text;
        std::vector<std::string> found;
        bool sameResults;
    };
    const std::vector<std::string> news{"News One", "News Two", "Weather News", "News One HD"};
    // sameResults says whether shownResults compare equal to what the view held before: true for
    // Ne and News One, where all earlier results still match, and for the second xs, whose empty
    // results repeat the first.
    const Step steps[] = {
        {"N", news, false},
        {"Ne", news, true},
        {"News O", {"News One", "News One HD"}, false},
        {"News One", {"News One", "News One HD"}, true},
        {"News One H", {"News One HD"}, false},
        {"One", {"News One", "News One HD"}, false},
        {"", {}, false},
        {"s", {"News One", "Sports", "News Two", "Weather News", "News One HD"}, false},
        {"xs", {}, false},
        {"xs", {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // Copied before the search so the comparison sees what the previous step left in the view.
        const TSearchResults before = view_.shownResults;
        presenter_->Search(step.text);
        std::vector<std::string> found;
        for (const auto& entry : view_.TakeEntries()) {
            found.push_back(entry.caption);
        }
        EXPECT_EQ(found, step.found);
        EXPECT_EQ(view_.shownResults == before, step.sameResults);
    }
}

// ChangeLanguage clears the bar first, dropping the search results, then retranslates and refills
// by country.
TEST_F(ChannelPresenterTest, ChangingTheLanguageDropsTheSearchAndStoresTheCode) {
    Load(CountryXml("A", {"One|1"}), "");
    presenter_->Search("One");
    view_.TakeCalls();
    presenter_->ChangeLanguage("en");
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("ClearChannelGroups", "SetRightToLeft(false)", "Retranslate", "SetLanguage(en)",
                            "ClearChannelGroups", "AddGroup(A (1))", "Entry(A (1): One)"));
    // A code with no known language is still stored in the settings.
    presenter_->ChangeLanguage("xx");
    EXPECT_EQ(directory_->settings->Language(), "xx");
}

// ar, he and fa_IR turn the window right to left; de and en turn it back.
TEST_F(ChannelPresenterTest, ARightToLeftLanguageTurnsTheWindowAndAnotherTurnsItBack) {
    Load(CountryXml("A", {"One|1"}), "");
    for (const auto& [code, direction] :
         std::vector<std::pair<std::string, std::string>>{{"ar", "SetRightToLeft(true)"},
                                                          {"de", "SetRightToLeft(false)"},
                                                          {"he", "SetRightToLeft(true)"},
                                                          {"fa_IR", "SetRightToLeft(true)"},
                                                          {"en", "SetRightToLeft(false)"}}) {
        SCOPED_TRACE(code);
        presenter_->ChangeLanguage(code);
        std::vector<std::string> calls = view_.TakeCalls();
        // At least the clear, the direction and Retranslate must be there before indexing them.
        ASSERT_GE(calls.size(), 3u);
        // Before the texts are set again, so that the window lays them out once, in the new direction.
        EXPECT_EQ(calls[1], direction);
        EXPECT_EQ(calls[2], "Retranslate");
    }
}

// The catalogues the build places beside the tests are the ones in use while this lives.
class ShippedCatalogues {
public:
    // Points the translator at the program folder under the vistrel domain; the destructor
    // releases it, so the catalogues do not stay in use for later tests.
    ShippedCatalogues() { GetTranslator().SetCatalogueLocation(platform::ProgramFolder(), "vistrel"); }
    ~ShippedCatalogues() { ReleaseTranslator(); }
    // Not copyable, so the translator is released only once.
    ShippedCatalogues(const ShippedCatalogues&) = delete;
    ShippedCatalogues& operator=(const ShippedCatalogues&) = delete;
};

TEST_F(ChannelPresenterTest, ALanguageChangeTranslatesTheCountryAndCategoryNames) {
    ShippedCatalogues catalogues;
    // Germany and News are names of the shipped directory; Iceland is in no catalogue, so its name
    // comes from ICU; Atlantis and Local are no countries anyone knows and stay as they are.
    Load(CountryXml("Germany", {"ARD|http://ard", "ZDF|http://zdf"}) +
             CountryXml("Iceland", {"RUV|http://ruv"}) + CountryXml("Atlantis", {}),
         CategoryXml("Others", {}) + CategoryXml("News", {"ARD|http://ard"}) + CategoryXml("Local", {}));

    // Germany and Iceland become Deutschland and Island, and the groups stay ordered by the shown
    // names with Atlantis first.
    presenter_->ChangeLanguage("de");
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("ClearChannelGroups", "SetRightToLeft(false)", "Retranslate", "SetLanguage(de)",
                            "ClearChannelGroups", "AddGroup(Atlantis (0))", "AddGroup(Deutschland (2))",
                            "Entry(Deutschland (2): ARD)", "Entry(Deutschland (2): ZDF)",
                            "AddGroup(Island (1))", "Entry(Island (1): RUV)"));
    presenter_->ToggleGrouping();
    // Others is first in the document but, shown as Sonstige, still comes last; Local, in no
    // catalogue, keeps its name.
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("SetGroupByCaption(false)", "ClearChannelGroups",
                            "AddCategoryGroup(Nachrichten (1))", "Entry(Nachrichten (1): ARD)",
                            "AddCategoryGroup(Local (0))", "AddCategoryGroup(Sonstige (0))"));

    // Back in English, which has no catalogue, every name is the directory's own again.
    presenter_->ToggleGrouping();
    // Toggling back first refills by country still in German; the language change then refills
    // with the directory's own names.
    presenter_->ChangeLanguage("en");
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("SetGroupByCaption(true)", "ClearChannelGroups", "AddGroup(Atlantis (0))",
                            "AddGroup(Deutschland (2))", "Entry(Deutschland (2): ARD)",
                            "Entry(Deutschland (2): ZDF)", "AddGroup(Island (1))", "Entry(Island (1): RUV)",
                            "ClearChannelGroups", "SetRightToLeft(false)", "Retranslate", "SetLanguage(en)",
                            "ClearChannelGroups", "AddGroup(Atlantis (0))", "AddGroup(Germany (2))",
                            "Entry(Germany (2): ARD)", "Entry(Germany (2): ZDF)", "AddGroup(Iceland (1))",
                            "Entry(Iceland (1): RUV)"));
}

// Arte's second link differs only in letter case, so the presenter compares links without regard
// to case.
TEST_F(ChannelPresenterTest, FavouritesAreCopiesAndADuplicateLinkInAnyCaseIsRefused) {
    Load(CountryXml("A", {"Arte|http://arte/live", "ARTE again|HTTP://ARTE/LIVE"}), "");
    TChannel& arte = CountryChannel(0, 0);

    presenter_->ChannelSelected(arte);
    view_.TakeCalls();
    // The favourite is written to favorites.xml at once, as the file check below shows.
    presenter_->AddSelectedToFavorites();
    std::vector<test::TFakeChannelView::TEntry> added = view_.TakeEntries();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].where, "My Favorites");
    EXPECT_NE(added[0].channel, &arte);
    // The entry is the manager's new favourite, not the country channel that was selected.
    EXPECT_EQ(added[0].channel, &directory_->manager->Favorites(0));
    EXPECT_NE(directory_->DataFile("favorites.xml").find("http://arte/live"), std::string::npos);

    // The same channel again, and then the one whose link differs only in case, are both refused
    // with a message naming the selected channel.
    presenter_->AddSelectedToFavorites();
    presenter_->ChannelSelected(CountryChannel(0, 1));
    presenter_->AddSelectedToFavorites();
    std::vector<std::string> messages;
    for (const std::string& call : view_.TakeCalls()) {
        if (call.rfind("ShowInformation", 0) == 0) {
            messages.push_back(call);
        }
    }
    EXPECT_THAT(messages, ElementsAre("ShowInformation(Channel Arte already in favorites.)",
                                      "ShowInformation(Channel ARTE again already in favorites.)"));
    // Neither refusal added anything.
    EXPECT_EQ(directory_->manager->FavoriteCount(), 1);
}

TEST_F(ChannelPresenterTest, NoSelectedChannelAsksForOneFirst) {
    struct Case {
        const char* name;
        std::function<void(ChannelPresenterTest&)> before;
    };
    // Each case leaves no selection: none yet, a typed link replacing the selection, or removal of
    // the selected custom channel or favourite.
    const Case cases[] = {
        {"at start", [](ChannelPresenterTest&) {}},
        {"after a typed link",
         [](ChannelPresenterTest& test) {
             test.presenter_->ChannelSelected(test.CountryChannel(0, 0));
             test.presenter_->PlayLink("http://typed");
         }},
        {"after removing the selected custom channel",
         [](ChannelPresenterTest& test) {
             TChannel& mine = test.directory_->manager->CustomChannels(0);
             test.presenter_->ChannelSelected(mine);
             test.presenter_->RemoveCustomChannel(mine);
         }},
        {"after removing the selected favourite",
         [](ChannelPresenterTest& test) {
             TChannel& favorite = test.directory_->manager->AddFavorite(test.CountryChannel(0, 0));
             test.presenter_->ChannelSelected(favorite);
             test.presenter_->RemoveFavorite(favorite);
         }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A fresh directory for each case, with one country channel and one custom channel to
        // select.
        Load(CountryXml("A", {"One|http://one"}), "");
        directory_->manager->AddCustomChannel("Mine", "http://mine");
        item.before(*this);
        view_.TakeCalls();
        presenter_->AddSelectedToFavorites();
        // With no selection, adding to favourites does nothing but ask for a selection.
        EXPECT_THAT(view_.TakeCalls(), ElementsAre("ShowInformation(Please select channel first.)"));
    }
}

// Removing the only custom channel and the only favourite rewrites both files, and the country
// channel the favourite was copied from stays.
TEST_F(ChannelPresenterTest, RemovingWritesTheUsersFiles) {
    Load(CountryXml("A", {"One|http://one"}), "");
    directory_->manager->AddCustomChannel("Mine", "http://mine");
    TChannel& favorite = directory_->manager->AddFavorite(CountryChannel(0, 0));

    presenter_->RemoveCustomChannel(directory_->manager->CustomChannels(0));
    presenter_->RemoveFavorite(favorite);

    // An empty list is written with a UTF-8 byte order mark and XML declaration.
    const std::string empty =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Channels></Channels>\n";
    EXPECT_EQ(directory_->DataFile("custom.xml"), empty);
    EXPECT_EQ(directory_->DataFile("favorites.xml"), empty);
    EXPECT_EQ(directory_->manager->Countries(0).Count(), 1);
}

// Selecting plays the channel and sets it as media source; a typed link loses leading and trailing
// spaces, tabs and line ends, and one of only blanks and a control byte plays nothing.
TEST_F(ChannelPresenterTest, ChannelsPlayAndTypedLinksAreTrimmed) {
    Load(CountryXml("A", {"One|http://one"}), "");
    presenter_->ChannelSelected(CountryChannel(0, 0));
    presenter_->PlayLink(" \t http://typed/ \r\n");
    presenter_->PlayLink(" \t\x01 ");
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("Play(http://one)", "SetMediaSource(http://one)", "Play(http://typed/)"));
    // Still true after the blank link, which changed nothing.
    EXPECT_TRUE(presenter_->PlayingTypedLink());
}

// For a selected channel a media error only warns and opens no browser; for a typed link it hands
// the view's media source to the browser as it stands, untrimmed, and shows nothing.
TEST_F(ChannelPresenterTest, AMediaErrorWarnsForAChannelAndOpensATypedLinkInTheBrowser) {
    Load(CountryXml("A", {"One|http://one"}), "");
    presenter_->ChannelSelected(CountryChannel(0, 0));
    view_.TakeCalls();
    presenter_->MediaError();
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("ShowCannotPlay"));
    EXPECT_THAT(browserLinks_, IsEmpty());

    view_.mediaSource = "  www.example.org/page.html ";
    presenter_->PlayLink(view_.mediaSource);
    view_.TakeCalls();
    presenter_->MediaError();
    EXPECT_THAT(view_.TakeCalls(), IsEmpty());
    EXPECT_THAT(browserLinks_, ElementsAre("  www.example.org/page.html "));
}

TEST_F(ChannelPresenterTest, AChannelThatFailsIsMarkedUntilItPlaysAgain) {
    // A fixed zone and tzset make the mark's time text independent of the machine's zone.
    test::ScopedEnv zone("TZ", "UTC");
    tzset();
    test::TempDir folder;
    const std::string path = (folder / "marks.xml").string();
    // Marks live in a file of their own in a temporary folder, and the presenter is given them as
    // an extra argument.
    TChannelMarks marks(path);
    directory_ = std::make_unique<test::TDirectoryFixture>(
        Document(CountryXml("A", {"One|http://one", "Two|http://two"})), Document(""));
    presenter_ = std::make_unique<TChannelPresenter>(
        view_, *directory_->manager, *directory_->settings,
        [](const std::string&) { return TBrowserStart::Started; }, marks);
    // A fixed clock, so the stored time and the text are known.
    presenter_->Now = [] { return std::int64_t{1765584300}; }; // 2025-12-13 00:05 UTC
    presenter_->Initialize();
    TChannel& one = CountryChannel(0, 0);
    TChannel& two = CountryChannel(0, 1);

    presenter_->ChannelSelected(one);
    // The reason handed to MediaError and the time from Now are stored under the channel's link.
    presenter_->MediaError("loading failed");
    ASSERT_NE(marks.Find("http://one"), nullptr);
    EXPECT_EQ(*marks.Find("http://one"), (TChannelMark{"loading failed", 1765584300}));
    EXPECT_EQ(presenter_->MarkText(one), "Does not play: loading failed\nLast tried: 2025-12-13 00:05");
    EXPECT_EQ(presenter_->MarkText(two), "");
    // Written at once, so a crash keeps it.
    TChannelMarks reread(path);
    reread.Load();
    EXPECT_NE(reread.Find("http://one"), nullptr);

    // Another channel that plays leaves the mark alone; the marked one playing clears it.
    presenter_->ChannelSelected(two);
    presenter_->PlayStarted();
    EXPECT_NE(marks.Find("http://one"), nullptr);
    // The typed link is trimmed to the marked channel's link, so its start clears the mark and the
    // file is rewritten with none.
    presenter_->PlayLink(" http://one ");
    presenter_->PlayStarted();
    EXPECT_EQ(marks.Find("http://one"), nullptr);
    reread.Load();
    EXPECT_EQ(reread.Count(), 0u);

    // A typed link that fails goes to the browser and marks nothing.
    presenter_->PlayLink("http://two");
    presenter_->MediaError("refused");
    EXPECT_EQ(marks.Count(), 0u);

    // The local time of the user's zone.
    presenter_->ChannelSelected(two);
    presenter_->MediaError("HTTP 404");
    // Only the zone changes after the mark, and the text follows it, so the mark keeps a zone-free
    // count and the local time is worked out when the text is made.
    test::ScopedEnv tokyo("TZ", "Asia/Tokyo");
    tzset();
    EXPECT_EQ(presenter_->MarkText(two), "Does not play: HTTP 404\nLast tried: 2025-12-13 09:05");
    // Dropped here because presenter_ outlives the test body and would otherwise still refer to
    // marks after it is gone.
    presenter_.reset();
}

// Only a link that found no browser at all is shown, for the user to copy; a refused one is not.
TEST_F(ChannelPresenterTest, ATypedLinkThatFindsNoBrowserIsShownToCopy) {
    struct OutcomeCase {
        TBrowserStart Start;
        std::vector<std::string> Calls;
    };
    // Spaces, a query and angle brackets stay as typed, both in the link handed on and in the
    // message.
    const std::string link = " http://127.0.0.1/a b?c=<d>&e ";
    const OutcomeCase cases[] = {
        {TBrowserStart::Started, {}},
        {TBrowserStart::Refused, {}},
        {TBrowserStart::NoBrowser, {"ShowSelectableInformation(" + kNoBrowser + link + ")"}},
    };
    Load(CountryXml("A", {"One|http://one"}), "");
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Start));
        browserStart_ = c.Start;
        view_.mediaSource = link;
        presenter_->PlayLink(link);
        view_.TakeCalls();
        presenter_->MediaError();
        EXPECT_EQ(view_.TakeCalls(), c.Calls);
    }
    // The browser is tried in every outcome, three times in all.
    EXPECT_THAT(browserLinks_, ElementsAre(link, link, link));
}

// The whole road: a desktop that names no browser in any XDG file and has no xdg-open. It runs in
// a child process, because GIO reads the XDG folders once per process.
TEST(ChannelPresenterBrowserTest, ShowsTheLinkWhenTheDesktopHasNoBrowserAndNoXdgOpen) {
    // Every XDG folder and PATH point at empty or missing folders of a temporary desktop, leaving
    // no browser and no xdg-open to find.
    test::TempDir desktop;
    std::filesystem::create_directories(desktop / "empty");
    test::ScopedEnv home("HOME", (desktop / "home").string());
    test::ScopedEnv config("XDG_CONFIG_HOME", (desktop / "config").string());
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", (desktop / "empty").string());
    test::ScopedEnv dataHome("XDG_DATA_HOME", (desktop / "data").string());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", (desktop / "empty").string());
    test::ScopedEnv path("PATH", (desktop / "empty").string());
    const std::string link = "mms://127.0.0.1/live";
    // The child builds its own fixture and presenter and returns the calls joined with bars; an
    // empty optional would not equal the expected text.
    std::optional<std::string> calls = test::RunInChildProcess([&link] {
        test::TDirectoryFixture directory(Document(""), Document(""));
        test::TFakeChannelView view;
        TChannelPresenter presenter(view, *directory.manager, *directory.settings,
                                    [](const std::string& typed) { return OpenInBrowser(typed); });
        presenter.Initialize();
        view.mediaSource = link;
        presenter.PlayLink(link);
        view.TakeCalls();
        presenter.MediaError();
        std::string shown;
        for (const std::string& call : view.TakeCalls()) {
            shown += call + "|";
        }
        return shown;
    });
    EXPECT_EQ(calls, "ShowSelectableInformation(" + kNoBrowser + link + ")|");
}

// Channels and categories added after Initialize reach the view at once without a refill; a
// category added so shows no count until ToggleGrouping rebuilds the bar.
TEST_F(ChannelPresenterTest, ChannelsAndCategoriesAddedLaterJoinTheBarUntilTheNextFill) {
    Load(CountryXml("A", {}), CategoryXml("News", {}));
    directory_->manager->AddCustomChannel("Mine", "http://mine");
    directory_->manager->AddCategory("Music & Talk");
    EXPECT_THAT(view_.TakeCalls(), ElementsAre("Entry(My Channels: Mine)", "AddCategoryGroup(Music & Talk)"));
    // The view is handed the manager's own category object.
    EXPECT_EQ(view_.categories.back(), &directory_->manager->Categories(1));

    presenter_->ToggleGrouping();
    EXPECT_THAT(view_.TakeCalls(),
                ElementsAre("SetGroupByCaption(false)", "ClearChannelGroups", "AddCategoryGroup(News (0))",
                            "AddCategoryGroup(Music & Talk (0))"));
}

// Once the presenter is gone, changes to the manager reach no view, so it stopped listening when
// destroyed.
TEST_F(ChannelPresenterTest, TheDirectoryForgetsThePresenterWhenItGoes) {
    Load("", "");
    presenter_.reset();
    directory_->manager->AddCustomChannel("Mine", "http://mine");
    directory_->manager->AddCategory("Music");
    EXPECT_THAT(view_.TakeCalls(), IsEmpty());
}

} // namespace
} // namespace vistrel
