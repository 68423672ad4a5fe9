/*
 * Tests the guide store end to end: each test writes an XMLTV text to a file, imports it into a
 * SQLite guide database through ImportGuideFile, then opens a TGuideReader on the same path to ask
 * for channels, programmes, now and next, icons and logos. The fixture sets TZ to UTC and gives
 * every test a fresh temporary folder, so each one starts without a database. Times are built
 * around kNow, and the Programme and Guide helpers compose the XML text. Further tests cover the
 * name match key, the now/next and logo caches, damaged, foreign or old-layout databases, and
 * reading during a write.
 */
#include "guide/GuideDatabase.h"
#include "guide/GuideImport.h"
#include "guide/GuideLogoCache.h"
#include "guide/GuideMatching.h"
#include "guide/GuideNowNextCache.h"
#include "guide/GuideReader.h"

#include "GuideTestSupport.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vistrel {
namespace {

using test::Utc;

// 2026-12-13 12:00 UTC; the tests run in UTC so that the kept span's days are UTC days.
const std::int64_t kNow = Utc(2026, 12, 13, 12);

// Formats seconds as XMLTV's time text; kNow gives "20261213120000 +0000", which fits the 32-byte
// buffer.
std::string Time(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// A stop of 0 leaves the stop attribute out, which the reader treats as an open end; the channel
// and title are pasted in unescaped, so they must not contain XML markup.
std::string Programme(const std::string& channel, std::int64_t start, std::int64_t stop,
                      const std::string& title) {
    return "<programme channel=\"" + channel + "\" start=\"" + Time(start) + "\"" +
           (stop != 0 ? " stop=\"" + Time(stop) + "\"" : std::string()) + "><title>" + title +
           "</title></programme>\n";
}

std::string Guide(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<tv>\n" + body + "</tv>\n";
}

class GuideStoreTest : public testing::Test {
protected:
    // tzset makes the C library re-read TZ after ScopedEnv has set it; without it the process's
    // earlier zone would stay in force.
    GuideStoreTest() : zone_("TZ", "UTC") { tzset(); }
    ~GuideStoreTest() override { tzset(); }

    std::string DatabasePath() const { return (folder_ / "guide.sqlite").string(); }

    // Each import opens its own TGuideDatabase, closed on return, so a reader opened afterwards
    // sees the finished result. A Now of 0 counts as unset and becomes kNow, so callers set Now
    // only to move the clock.
    TGuideImportResult Import(const std::string& source, const std::string& bytes,
                              TGuideImportOptions options = {}) {
        const auto path = folder_ / "incoming.xml";
        test::WriteFileBytes(path, bytes);
        if (options.Now == 0) {
            options.Now = kNow;
        }
        TGuideDatabase database(DatabasePath());
        return ImportGuideFile(database, source, path.string(), options);
    }

    // Asks for the whole range 0 to INT64_MAX to list every programme; an unknown channel gives an
    // empty list rather than a failure.
    std::vector<std::string> Titles(TGuideReader& reader, const std::string& channelId) {
        std::vector<std::string> titles;
        const auto channel = reader.FindChannel(channelId, "");
        if (!channel) {
            return titles;
        }
        for (const TGuideProgramme& programme : reader.Programmes(*channel, 0, INT64_MAX)) {
            titles.push_back(programme.Title);
        }
        return titles;
    }

    test::ScopedEnv zone_;
    test::TempDir folder_;
};

const std::string kTwoChannels = Guide(
    R"(<channel id="one.uk"><display-name>BBC One HD</display-name><display-name lang="en">BBC One</display-name><icon src="http://i/one.png"/></channel>
<channel id="two.fr"><display-name>Canal+</display-name></channel>
)" + Programme("one.uk", kNow - 3600, kNow, "Before") +
    Programme("one.uk", kNow, kNow + 1800, "Now on") +
    Programme("one.uk", kNow + 1800, kNow + 3600, "Next up") +
    Programme("two.fr", kNow - 600, 0, "Open end") + Programme("two.fr", kNow + 600, 0, "Last"));

TEST_F(GuideStoreTest, ImportedGuideAnswersNowAndNext) {
    const TGuideImportResult result = Import("http://guides/a.xml", kTwoChannels);
    ASSERT_EQ(result.Status, TGuideImportStatus::Complete) << result.Error;
    EXPECT_EQ(result.Channels, 2);
    EXPECT_EQ(result.Programmes, 5);

    TGuideReader reader(DatabasePath());
    const auto one = reader.FindChannel("one.uk", "");
    ASSERT_TRUE(one);
    struct Case {
        std::int64_t Time;
        const char* Now;
        const char* Next;
    };
    // A programme runs from its start up to but not including its stop: at kNow+1800 "Now on" has
    // ended and "Next up" runs with nothing after it, and two hours before kNow nothing runs while
    // "Before" is next.
    const Case cases[] = {
        {kNow - 1, "Before", "Now on"}, {kNow, "Now on", "Next up"}, {kNow + 1799, "Now on", "Next up"},
        {kNow + 1800, "Next up", ""},   {kNow + 3600, "", ""},       {kNow - 7200, "", "Before"},
    };
    for (const Case& c : cases) {
        const TGuideNowNext answer = reader.NowNext(*one, c.Time);
        EXPECT_EQ(answer.Now ? answer.Now->Title : "", c.Now) << c.Time - kNow;
        EXPECT_EQ(answer.Next ? answer.Next->Title : "", c.Next) << c.Time - kNow;
    }
    // A missing stop is the next programme's start; the last one's stays open.
    const auto two = reader.FindChannel("two.fr", "");
    ASSERT_TRUE(two);
    // "Open end" has no stop, so it ends where "Last" starts, at kNow+600.
    const TGuideNowNext open = reader.NowNext(*two, kNow);
    ASSERT_TRUE(open.Now);
    EXPECT_EQ(open.Now->Stop, kNow + 600);
    // "Last" has no programme after it, so its stop stays 0 and it still runs two hours later.
    const TGuideNowNext last = reader.NowNext(*two, kNow + 7200);
    ASSERT_TRUE(last.Now);
    EXPECT_EQ(last.Now->Title, "Last");
    EXPECT_EQ(last.Now->Stop, 0);

    EXPECT_EQ(reader.Icons(*one), std::vector<std::string>{"http://i/one.png"});
    const std::vector<TGuideInfo> guides = reader.Guides();
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0].Source, "http://guides/a.xml");
    // LastUpdate is the import's Now, which the fixture set to kNow.
    EXPECT_EQ(guides[0].LastUpdate, kNow);
    EXPECT_EQ(guides[0].ChannelCount, 2);
    EXPECT_FALSE(guides[0].Incomplete);
}

TEST_F(GuideStoreTest, ASpanListsEveryProgrammeOnAirInItIncludingTheOneRunningAtItsStart) {
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    auto titles = [&reader](const std::string& channelId, std::int64_t from, std::int64_t to) {
        std::string joined;
        for (const TGuideProgramme& programme :
             reader.Programmes(*reader.FindChannel(channelId, ""), from, to)) {
            joined += (joined.empty() ? "" : ",") + programme.Title;
        }
        return joined;
    };
    struct Case {
        const char* ChannelId;
        std::int64_t From;
        std::int64_t To;
        const char* Titles;
    };
    // A programme is listed when it ends after From and starts before To; touching does not count,
    // so for kNow to kNow+1800 "Before", ending exactly at kNow, and "Next up", starting exactly
    // at kNow+1800, are both left out.
    const Case cases[] = {
        {"one.uk", kNow - 3600, kNow + 3600, "Before,Now on,Next up"},
        {"one.uk", kNow - 1, kNow + 1, "Before,Now on"}, // running at the start, starting before the end
        {"one.uk", kNow, kNow + 1800, "Now on"},         // ended exactly at the start, started at the end
        {"one.uk", kNow + 900, kNow + 7200, "Now on,Next up"},
        {"one.uk", kNow + 3600, kNow + 7200, ""},
        {"two.fr", kNow + 1200, kNow + 1300, "Last"}, // an open end still runs
        {"two.fr", kNow + 300, kNow + 1300, "Open end,Last"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(c.ChannelId, c.From, c.To), c.Titles) << c.ChannelId << " " << c.From - kNow;
    }
}

TEST_F(GuideStoreTest, OverlappingProgrammesShowTheLatestStartedOneThatStillRuns) {
    ASSERT_EQ(Import("g", Guide(Programme("c", kNow - 3600, kNow + 7200, "Long block") +
                                Programme("c", kNow - 600, kNow + 600, "Inside") +
                                Programme("c", kNow - 600, kNow + 900, "Same start, later in file")))
                  .Status,
              TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    const auto channel = reader.FindChannel("c", "");
    ASSERT_TRUE(channel);
    // At kNow all three run; the latest start wins, and of the two starting at kNow-600 the later
    // one in the file. By kNow+1000 both short ones have stopped, at +600 and +900, leaving the
    // long block.
    EXPECT_EQ(reader.NowNext(*channel, kNow).Now->Title, "Same start, later in file");
    EXPECT_EQ(reader.NowNext(*channel, kNow + 1000).Now->Title, "Long block");
}

// The kept span runs from yesterday's UTC midnight to the end of the seventh day after today, and
// a programme stays if any part of it lies inside. "Ended before yesterday" ends exactly at the
// span's start and "Day eight" starts exactly at its end, so both are dropped.
TEST_F(GuideStoreTest, KeepsProgrammesFromYesterdayToSevenDaysAhead) {
    const std::int64_t today = Utc(2026, 12, 13);
    const std::int64_t day = 86400;
    ASSERT_EQ(
        Import("g", Guide(Programme("c", today - day - 3600, today - day, "Ended before yesterday") +
                          Programme("c", today - day - 600, today - day + 600, "Runs into yesterday") +
                          Programme("c", today + 7 * day + 82800, today + 8 * day, "Last of day seven") +
                          Programme("c", today + 8 * day, today + 8 * day + 60, "Day eight")))
            .Status,
        TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    EXPECT_EQ(Titles(reader, "c"), (std::vector<std::string>{"Runs into yesterday", "Last of day seven"}));

    // A later import of another guide prunes what has aged out since.
    TGuideImportOptions later;
    // Two days on, yesterday starts at today plus one day, so "Runs into yesterday" (ending at
    // today-day+600) ages out; importing source "other" prunes guide "g" as well, not only its
    // own.
    later.Now = kNow + 2 * day;
    ASSERT_EQ(Import("other", Guide(Programme("d", kNow + 2 * day, kNow + 2 * day + 60, "x")), later).Status,
              TGuideImportStatus::Complete);
    EXPECT_EQ(Titles(reader, "c"), (std::vector<std::string>{"Last of day seven"}));
}

TEST_F(GuideStoreTest, FailedOrCancelledImportLeavesThePreviousGuide) {
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    const std::vector<std::string> before = {"Before", "Now on", "Next up"};

    // Already set, so the import sees the cancellation from its start.
    std::atomic<bool> cancelled{true};
    TGuideImportOptions cancel;
    cancel.Cancel = &cancelled;
    struct Case {
        const char* Name;
        std::string Bytes;
        TGuideImportOptions Options;
        TGuideImportStatus Status;
    };
    // Each case must leave the first import as it was: its three one.uk programmes and one guide
    // row with two channels.
    const Case cases[] = {
        {"not a guide", "<html>error page</html>", {}, TGuideImportStatus::Failed},
        {"damaged before its first entry", "<tv><chan", {}, TGuideImportStatus::Failed},
        {"empty", "", {}, TGuideImportStatus::Failed},
        {"cancelled", Guide(Programme("one.uk", kNow, kNow + 60, "Replacement")), cancel,
         TGuideImportStatus::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Import("g", c.Bytes, c.Options).Status, c.Status);
        TGuideReader reader(DatabasePath());
        EXPECT_EQ(Titles(reader, "one.uk"), before);
        ASSERT_EQ(reader.Guides().size(), 1u);
        EXPECT_EQ(reader.Guides()[0].ChannelCount, 2);
    }
}

TEST_F(GuideStoreTest, DamagedFileReplacesTheGuideWithWhatCameBeforeTheDamage) {
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    // One whole programme, then a long comment, then a programme cut off inside its start
    // attribute.
    std::string damaged = "<tv>" + Programme("one.uk", kNow, kNow + 60, "Fresh") + "<!--" +
                          std::string(1500, ' ') + "--><programme start=\"";
    const TGuideImportResult result = Import("g", damaged);
    // Damage after at least one entry gives Incomplete, not Failed as damage before the first
    // entry does; the guide is replaced by what was read, so two.fr, absent from the new text, is
    // gone and the guide row is marked incomplete.
    EXPECT_EQ(result.Status, TGuideImportStatus::Incomplete);
    EXPECT_FALSE(result.Error.empty());
    TGuideReader reader(DatabasePath());
    EXPECT_EQ(Titles(reader, "one.uk"), std::vector<std::string>{"Fresh"});
    EXPECT_FALSE(reader.FindChannel("two.fr", ""));
    ASSERT_EQ(reader.Guides().size(), 1u);
    EXPECT_TRUE(reader.Guides()[0].Incomplete);
}

TEST_F(GuideStoreTest, RemovingAGuideRemovesItsChannels) {
    ASSERT_EQ(Import("a", kTwoChannels).Status, TGuideImportStatus::Complete);
    ASSERT_EQ(Import("b", Guide(Programme("three", kNow, kNow + 60, "Three"))).Status,
              TGuideImportStatus::Complete);
    {
        TGuideDatabase database(DatabasePath());
        // Removing a source that was never added is expected to do nothing; the block closes the
        // database before the reader opens.
        RemoveGuide(database, "a");
        RemoveGuide(database, "never added");
    }
    TGuideReader reader(DatabasePath());
    // With guide "a" gone, neither its id nor its display name finds one.uk.
    EXPECT_FALSE(reader.FindChannel("one.uk", "BBC One"));
    EXPECT_EQ(Titles(reader, "three"), std::vector<std::string>{"Three"});
    ASSERT_EQ(reader.Guides().size(), 1u);
    EXPECT_EQ(reader.Guides()[0].Source, "b");
}

// The key lower-cases letters, including Cyrillic and umlauted ones, turns ß into ss and drops
// spaces (the no-break space too) and punctuation such as brackets, dots, hyphens and guillemets,
// while symbols like + stay; a name of punctuation alone gives an empty key.
TEST(GuideMatchKeyTest, IgnoresCaseSpacesAndPunctuationButNotSymbols) {
    const std::pair<const char*, const char*> cases[] = {
        {"BBC One HD", "bbconehd"},
        {"bbc-one  hd.", "bbconehd"},
        {"Das Erste (HD)", "daserstehd"},
        {"Canal+", "canal+"},
        {"ÖRF 1", "örf1"},
        {"STRASSE tv", "strassetv"},
        {"Straße TV", "strassetv"},
        {"ПЕРВЫЙ канал", "первыйканал"},
        {"«Россия»\u00A01", "россия1"},
        {"!!!", ""},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(GuideMatchKey(name), key) << name;
    }
}

TEST_F(GuideStoreTest, MatchingByTvgIdThenByName) {
    ASSERT_EQ(Import("first", kTwoChannels).Status, TGuideImportStatus::Complete);
    ASSERT_EQ(Import("second", Guide(R"(<channel id="one.other"><display-name>BBC ONE</display-name></channel>
<channel id="solo"><display-name>Solo Channel</display-name></channel>)"))
                  .Status,
              TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    const auto one = reader.FindChannel("one.uk", "");
    const auto other = reader.FindChannel("one.other", "");
    const auto canal = reader.FindChannel("two.fr", "");
    const auto solo = reader.FindChannel("solo", "");
    ASSERT_TRUE(one && other && canal && solo);
    struct Case {
        std::optional<std::string> TvgId;
        const char* Name;
        std::optional<TGuideChannelId> Expected;
    };
    // An id, matched without case, picks its channel; otherwise the name's match key is compared
    // with every display name, and where two guides share a key the first imported wins. An empty
    // id with an empty name, or a name whose key is empty, finds nothing.
    const Case cases[] = {
        {"one.uk", "Something else", one},       {"ONE.UK", "", one}, // ids without regard to case
        {"one.other", "BBC One", other},                              // the id wins over the name
        {"unknown.id", "bbc one", one},       // an unknown id falls back to the name; first guide wins
        {std::nullopt, "B.B.C. one hd", one}, // any of the display names
        {std::nullopt, "solo channel", solo},    {std::nullopt, "CANAL +", canal},
        {std::nullopt, "Canal", std::nullopt}, // the symbol counts
        {std::nullopt, "BBC Two", std::nullopt}, {std::string(), "", std::nullopt},
        {std::nullopt, "  ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.FindChannel(c.TvgId, c.Name), c.Expected)
            << c.TvgId.value_or("-") << " / " << c.Name;
    }
}

TEST_F(GuideStoreTest, DamagedOrForeignDatabaseIsRebuiltEmpty) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Damage;
    };
    // After a good import each case damages the file differently: removed, overwritten with bytes
    // that are no database, later pages overwritten in part, or replaced by a database with
    // another user_version.
    const Case cases[] = {
        {"missing", [](const std::string& path) { std::remove(path.c_str()); }},
        {"not a database",
         [](const std::string& path) { test::WriteFileBytes(path, std::string(8192, 'x')); }},
        {"pages overwritten",
         [](const std::string& path) {
             std::string bytes = test::ReadFileBytes(path);
             // Starts at offset 4096 so the first bytes, where SQLite keeps its header, stay
             // intact and the damage lies in later pages; each 4096-byte step overwrites 100
             // bytes.
             for (size_t at = 4096; at + 100 < bytes.size(); at += 4096) {
                 bytes.replace(at, 100, std::string(100, '\x7f'));
             }
             test::WriteFileBytes(path, bytes);
         }},
        {"another program's database",
         [](const std::string& path) {
             std::remove(path.c_str());
             TGuideDatabase other(path);
             other.Execute("PRAGMA user_version=77");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
        // Everything written back into the main file, so that damage to it is damage to the guide.
        {
            TGuideDatabase database(DatabasePath());
            // TRUNCATE also empties the write-ahead log, so no copy of the pages survives there to
            // hide the damage.
            database.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        c.Damage(DatabasePath());
        {
            TGuideDatabase database(DatabasePath());
            // Opening a damaged or foreign database is expected to start it over empty and report
            // that through Rebuilt.
            EXPECT_TRUE(database.Rebuilt());
        }
        TGuideReader reader(DatabasePath());
        EXPECT_TRUE(reader.Guides().empty());
        EXPECT_FALSE(reader.FindChannel("one.uk", "BBC One"));
        // And it takes a guide again.
        EXPECT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
        // This reader was opened before the re-import and still sees its three one.uk programmes.
        EXPECT_EQ(Titles(reader, "one.uk").size(), 3u);
        TGuideDatabase again(DatabasePath());
        // Opening once more finds a sound database and does not rebuild it again.
        EXPECT_FALSE(again.Rebuilt());
    }
}

TEST_F(GuideStoreTest, ReaderOpensAndReadsWhileAnImportWrites) {
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    TGuideDatabase writer(DatabasePath());
    // BEGIN IMMEDIATE takes the write lock and the delete stays uncommitted, so the reader must
    // open and still see the three committed programmes.
    writer.Execute("BEGIN IMMEDIATE");
    writer.Execute("DELETE FROM programmes");
    TGuideReader reader(DatabasePath());
    EXPECT_EQ(Titles(reader, "one.uk").size(), 3u);
    writer.Execute("ROLLBACK");
}

TEST_F(GuideStoreTest, UnopenableFileIsAnErrorNotARebuild) {
    // A path in a folder that does not exist cannot be opened, and that must be thrown as
    // EGuideDatabase rather than handled by rebuilding.
    EXPECT_THROW(TGuideDatabase((folder_ / "missing-folder" / "guide.sqlite").string()), EGuideDatabase);
}

TEST_F(GuideStoreTest, CacheAnswersUntilTheProgrammeChangesAndAfterClear) {
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    // Room for two answers; per this test an answer is reused until the asked time passes it or
    // Clear is called.
    TGuideNowNextCache cache(reader, 2);
    const auto one = reader.FindChannel("one.uk", "");
    ASSERT_TRUE(one);
    EXPECT_EQ(cache.NowNext(*one, kNow).Now->Title, "Now on");

    // A newer import is seen only once the answer runs out or the cache is cleared.
    ASSERT_EQ(Import("g", Guide(R"(<channel id="one.uk"><display-name>BBC One</display-name></channel>)" +
                                Programme("one.uk", kNow, kNow + 1800, "Replaced") +
                                Programme("one.uk", kNow + 1800, kNow + 3600, "Replaced next")))
                  .Status,
              TGuideImportStatus::Complete);
    const auto replaced = reader.FindChannel("one.uk", "");
    ASSERT_TRUE(replaced);
    // Still the cached answer though the import replaced the programme: kNow+100 lies inside "Now
    // on", which runs to kNow+1800.
    EXPECT_EQ(cache.NowNext(*one, kNow + 100).Now->Title, "Now on");
    // At kNow+1800 the cached answer has run out, and the channel row that one refers to no longer
    // exists, so nothing runs.
    EXPECT_FALSE(cache.NowNext(*one, kNow + 1800).Now); // the old channel row is gone
    cache.Clear();
    EXPECT_EQ(cache.NowNext(*replaced, kNow + 100).Now->Title, "Replaced");
    EXPECT_EQ(cache.NowNext(*replaced, kNow + 1800).Now->Title, "Replaced next");
    // Before "Replaced" starts, nothing runs on the channel.
    EXPECT_EQ(cache.NowNext(*replaced, kNow - 10).Now ? "x" : "", std::string());
}

TEST_F(GuideStoreTest, ImportKeepsTheFirstWebIconAsTheChannelsLogo) {
    struct Case {
        const char* Icons;
        const char* Logo;
    };
    const Case cases[] = {
        {R"(<icon src="http://i/one.png"/>)", "http://i/one.png"},
        {"", ""},
        {R"(<icon src="file:///usr/share/one.png"/><icon src="one.png"/>)", ""},
        {R"(<icon src="https://i/first.png"/><icon src="http://i/second.png"/>)", "https://i/first.png"},
        {R"(<icon src="ftp://i/one.png"/><icon src="HTTPS://i/web.svg"/>)", "HTTPS://i/web.svg"},
        {R"(<icon/><icon src=""/><icon src="http://i/after-empty.png"/>)", "http://i/after-empty.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Icons);
        // The programme comes first, so the channel's row is there before its description.
        ASSERT_EQ(Import("g", Guide(Programme("c.id", kNow, kNow + 600, "On") +
                                    "<channel id=\"c.id\"><display-name>Chan</display-name>" + c.Icons +
                                    "</channel>\n"))
                      .Status,
                  TGuideImportStatus::Complete);
        TGuideReader reader(DatabasePath());
        const auto channel = reader.FindChannel("c.id", "");
        ASSERT_TRUE(channel);
        EXPECT_EQ(reader.Logo(*channel), c.Logo);
    }
}

TEST_F(GuideStoreTest, LogoCacheMatchesLikeNowAndNextAndKeepsItsAnswersUntilCleared) {
    ASSERT_EQ(Import("first", kTwoChannels).Status, TGuideImportStatus::Complete);
    ASSERT_EQ(Import("second", Guide(R"(<channel id="one.other"><display-name>BBC ONE</display-name>)"
                                     R"(<icon src="http://i/other.png"/></channel>)"))
                  .Status,
              TGuideImportStatus::Complete);
    TGuideReader reader(DatabasePath());
    // Room for three answers against six cases per round.
    TGuideLogoCache cache(reader, 3);
    struct Case {
        std::optional<std::string> TvgId;
        const char* Name;
        const char* Logo;
    };
    const Case cases[] = {
        {"one.uk", "Anything", "http://i/one.png"},
        {"one.other", "BBC One", "http://i/other.png"},   // the id wins over the name
        {std::nullopt, "bbc one hd", "http://i/one.png"}, // a directory channel, by its name
        {"unknown", "BBC One", "http://i/one.png"},       // the first guide wins on names
        {std::nullopt, "Canal+", ""},                     // matched, without an icon
        {std::nullopt, "Nowhere", ""},
    };
    // Twice: the second round answers from the cache, across its clearing when full.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(cache.Logo(c.TvgId, c.Name), c.Logo) << round << " " << c.Name;
        }
    }
    // Importing "first" again replaces its channels: one.uk now has only the name "BBC One HD" and
    // a new icon, and two.fr is gone.
    ASSERT_EQ(Import("first", Guide(R"(<channel id="one.uk"><display-name>BBC One HD</display-name>)"
                                    R"(<icon src="http://i/new.png"/></channel>)"))
                  .Status,
              TGuideImportStatus::Complete);
    // Held from the last round; the first guide no longer names "BBC One".
    EXPECT_EQ(cache.Logo("unknown", "BBC One"), "http://i/one.png");
    cache.Clear();
    // After Clear the lookup is done afresh: "BBC One" now matches only one.other from the second
    // guide, while "bbc one hd" matches one.uk's new name and gives the new icon.
    EXPECT_EQ(cache.Logo("unknown", "BBC One"), "http://i/other.png");
    EXPECT_EQ(cache.Logo(std::nullopt, "bbc one hd"), "http://i/new.png");
}

TEST_F(GuideStoreTest, DatabaseOfTheFirstLayoutOpensWithItsGuidesAndGainsTheirLogos) {
    {
        // Opening makes the current layout; the script then swaps in the first layout's channels
        // table, without the column that imports now fill, adds one guide with two channels, and
        // sets user_version to 1.
        TGuideDatabase old(DatabasePath());
        old.Execute(R"sql(
DROP TABLE channels;
CREATE TABLE channels (id INTEGER PRIMARY KEY AUTOINCREMENT, guide_id INTEGER NOT NULL, xmltv_id TEXT NOT NULL);
INSERT INTO guides VALUES (1, 'g', 100, 2, 0);
INSERT INTO channels VALUES (1, 1, 'one.uk'), (2, 1, 'two.fr');
INSERT INTO channel_names VALUES (1, 'BBC One', 'bbcone'), (2, 'Canal+', 'canal+');
INSERT INTO channel_icons VALUES (1, 'one.png'), (1, 'http://i/one.png'), (1, 'http://i/later.png'),
  (2, 'file:///two.png');
PRAGMA user_version=1;
)sql");
    }
    {
        TGuideDatabase upgraded(DatabasePath());
        // A version-1 database is expected to be upgraded in place with its guides kept, not
        // rebuilt.
        EXPECT_FALSE(upgraded.Rebuilt());
    }
    TGuideReader reader(DatabasePath());
    ASSERT_EQ(reader.Guides().size(), 1u);
    const auto one = reader.FindChannel(std::nullopt, "BBC One");
    const auto two = reader.FindChannel("two.fr", "");
    ASSERT_TRUE(one && two);
    // The upgrade fills each logo from the stored icons by the same rule as imports: "one.png" is
    // skipped, and the later web icon loses to the first; two.fr's only icon is a file URL, so it
    // gets none.
    EXPECT_EQ(reader.Logo(*one), "http://i/one.png");
    EXPECT_EQ(reader.Logo(*two), "");
    // Opening it again finds the new layout and leaves it alone; imports write the new column.
    EXPECT_FALSE(TGuideDatabase(DatabasePath()).Rebuilt());
    ASSERT_EQ(Import("g", kTwoChannels).Status, TGuideImportStatus::Complete);
    // This reader was opened before the import and still finds one.uk with its logo.
    EXPECT_EQ(reader.Logo(*reader.FindChannel("one.uk", "")), "http://i/one.png");
}

} // namespace
} // namespace vistrel
