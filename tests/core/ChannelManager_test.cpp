/*
 * Tests TChannelManager, which reads countries and categories from the program folder and the
 * user's custom channels and favorites from the data folder, and writes only the user's two files
 * back. Every test builds its own CoreFolders tree, copies fixture files into it and then
 * constructs the manager; the tests query the lists right after construction, so loading happens
 * in the constructor. The data folder comes from a callback rather than a fixed string, and one
 * test shows it is asked for again at each write. The tests cover reading, text encodings,
 * byte-exact writing, removal by object identity, favorite matching by link and the order of add
 * events against file writes.
 */
#include "core/ChannelManager.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::FixturePath;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The exact bytes that every written custom or favorites file starts with; the write tests append
// the expected body and one final LF to it.
const std::string kFileStart = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The lambda captures the data folder by value, so this callback always returns the folder that
// existed at load time; the test that moves the folder builds its own callback that captures by
// reference instead.
std::unique_ptr<TChannelManager> LoadManager(const CoreFolders& folders) {
    std::string dataFolder = folders.DataFolder();
    return std::make_unique<TChannelManager>(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
}

// Flattens a list into name and link pairs in index order, so a whole list is checked with one
// EXPECT_EQ and a mismatch prints both sides.
std::vector<std::pair<std::string, std::string>> Channels(const TChannelList& list) {
    std::vector<std::pair<std::string, std::string>> channels;
    for (int i = 0; i < list.Count(); ++i) {
        channels.emplace_back(list.Items(i).Name(), list.Items(i).Link());
    }
    return channels;
}

// Same flattening for the manager's custom channels, which are reached through the manager's own
// count and accessor rather than through a TChannelList.
std::vector<std::pair<std::string, std::string>> CustomChannels(const TChannelManager& manager) {
    std::vector<std::pair<std::string, std::string>> channels;
    for (int i = 0; i < manager.CustomChannelCount(); ++i) {
        channels.emplace_back(manager.CustomChannels(i).Name(), manager.CustomChannels(i).Link());
    }
    return channels;
}

using ChannelPairs = std::vector<std::pair<std::string, std::string>>;

// Installs the rules fixtures in all four places; custom.xml and favorites.xml are copies of the
// same fixture, so both user lists are expected to be identical.
class DirectoryReading : public ::testing::Test {
protected:
    void SetUp() override {
        folders.PutProgramFile("countries.xml", "countries_rules.xml");
        folders.PutProgramFile("categories.xml", "categories_rules.xml");
        folders.PutDataFile("custom.xml", "custom_rules.xml");
        folders.PutDataFile("favorites.xml", "custom_rules.xml");
        manager = LoadManager(folders);
    }

    // Linear lookup by exact name; throwing makes a missing country fail the test with its name
    // instead of returning a bad reference.
    const TCountry& Country(const std::string& name) const {
        for (int i = 0; i < manager->CountryCount(); ++i) {
            if (manager->Countries(i).Name() == name) {
                return manager->Countries(i);
            }
        }
        throw std::runtime_error("no country " + name);
    }

    CoreFolders folders;
    std::unique_ptr<TChannelManager> manager;
};

TEST_F(DirectoryReading, SortsCountriesByNameIgnoringTheCaseOfAsciiLettersOnly) {
    std::vector<std::string> names;
    for (int i = 0; i < manager->CountryCount(); ++i) {
        names.push_back(manager->Countries(i).Name());
    }
    // Letters compare as capitals, so '_' (after 'Z') follows them; 'Å' compares by its code.
    EXPECT_EQ(names, (std::vector<std::string>{"Austria", "germany", "zambia", "_Intl", "\xC3\x85land"}));
}

// Only elements named exactly channel count: a channel with no link reads back with an empty link,
// one with no name with an empty name, and the last country has no such element at all, so its
// list is empty.
TEST_F(DirectoryReading, TakesOnlyElementsNamedExactlyChannelAsACountrysChannels) {
    EXPECT_EQ(Channels(Country("germany")), (ChannelPairs{{"Das Erste", "http://example.invalid/erste"},
                                                          {"ZDF", "mms://example.invalid/zdf"}}));
    EXPECT_EQ(Channels(Country("zambia")), (ChannelPairs{{"ZNBC", ""}}));
    EXPECT_EQ(Channels(Country("_Intl")), (ChannelPairs{{"", "http://example.invalid/intl"}}));
    EXPECT_EQ(Country("\xC3\x85land").Count(), 0);
}

// Entities are decoded in names and links alike, and the spaces around the second link are kept,
// so the reader does no trimming.
TEST_F(DirectoryReading, DecodesEntitiesAndKeepsOtherTextUnchanged) {
    EXPECT_EQ(Channels(Country("Austria")),
              (ChannelPairs{{"ORF & Co <1> \xC3\xA4\xC3\xA4 \"x'", "http://example.invalid/orf?a=1&b=2"},
                            {"", "  http://example.invalid/spaced  "}}));
}

TEST_F(DirectoryReading, ReadsTheFlagIconOnlyFromAnIconElementWithChildren) {
    const TCountry& germany = Country("germany");
    ASSERT_TRUE(germany.HasIcon());
    // IconData holds the decoded bytes, which must equal the fixture icon file exactly; CreateIcon
    // then parses them, and its first entry is one pixel wide.
    EXPECT_EQ(germany.IconData(), ReadFileBytes(FixturePath("core/flag.ico")));
    std::unique_ptr<TIconImage> flag = germany.CreateIcon();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Entries(0).Width, 1);

    // Base64 written straight into <icon>, with no child element: no icon.
    EXPECT_FALSE(Country("zambia").HasIcon());
    // A child element but no <data>: an icon of zero bytes, which gives no picture.
    EXPECT_TRUE(Country("_Intl").HasIcon());
    EXPECT_TRUE(Country("_Intl").IconData().empty());
    EXPECT_EQ(Country("_Intl").CreateIcon(), nullptr);
    // HasIcon reports only that an icon element with a child was found; it does not promise that
    // CreateIcon can make a picture from the bytes.
    EXPECT_TRUE(Country("\xC3\x85land").HasIcon());
    EXPECT_EQ(Country("\xC3\x85land").CreateIcon(), nullptr);
}

// Unlike countries, categories keep their file order, and every child becomes a channel whatever
// its element name; a child with neither name nor link gives an empty pair.
TEST_F(DirectoryReading, KeepsCategoriesInFileOrderWithEveryChildAsAChannel) {
    ASSERT_EQ(manager->CategoryCount(), 3);
    EXPECT_EQ(manager->Categories(0).Name(), "Sport");
    EXPECT_EQ(manager->Categories(1).Name(), "News");
    EXPECT_EQ(manager->Categories(2).Name(), "Empty");
    EXPECT_EQ(Channels(manager->Categories(0)), (ChannelPairs{{"Eurosport", "http://example.invalid/es"},
                                                              {"Sky", "http://example.invalid/sky"},
                                                              {"DAZN", "http://example.invalid/dazn"}}));
    EXPECT_EQ(Channels(manager->Categories(1)), (ChannelPairs{{"", ""}, {"Only a name", ""}}));
    EXPECT_EQ(manager->Categories(2).Count(), 0);
}

// Both user files come from the same fixture, so custom channels and favorites are compared
// against one expected list, including a last entry with empty name and link.
TEST_F(DirectoryReading, ReadsEveryChildOfTheUsersFilesAsAChannel) {
    const ChannelPairs expected = {{"First", "http://example.invalid/first"},
                                   {"Second", "http://example.invalid/second"},
                                   {"A <raw> & text", "http://example.invalid/third"},
                                   {"", ""}};
    EXPECT_EQ(CustomChannels(*manager), expected);
    ChannelPairs favorites;
    for (int i = 0; i < manager->FavoriteCount(); ++i) {
        favorites.emplace_back(manager->Favorites(i).Name(), manager->Favorites(i).Link());
    }
    EXPECT_EQ(favorites, expected);
}

// Negative indices and indices equal to the count both throw std::out_of_range, for the manager's
// lists and for a single category's items.
TEST_F(DirectoryReading, RejectsIndicesOutsideEveryList) {
    EXPECT_THROW(manager->Countries(-1), std::out_of_range);
    EXPECT_THROW(manager->Countries(manager->CountryCount()), std::out_of_range);
    EXPECT_THROW(manager->Categories(3), std::out_of_range);
    EXPECT_THROW(manager->CustomChannels(4), std::out_of_range);
    EXPECT_THROW(manager->Favorites(-1), std::out_of_range);
    // The message must name the list and its valid range: for a list of three items the range is 0
    // to 2, and the category here is the first one.
    try {
        manager->Categories(0).Items(3);
        FAIL() << "index 3 of a list of three must fail";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("Sport"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("0 to 2"), std::string::npos) << error.what();
    }
}

struct EncodingCase {
    const char* fixture;
    // An empty name marks a fixture that must fail to load, so the test expects no custom channels
    // at all instead of one channel.
    std::string name; // empty: the file cannot be read and the list stays empty
    std::string link;
};

// Each fixture goes into custom.xml while favorites.xml is always a good file. Every readable
// encoding must decode to the same UTF-8 name and link; the windows-1252 fixture carries one extra
// trailing character, shown here in UTF-8.
TEST(DirectoryEncodings, ReadsTheEncodingsTheProgramAcceptsAndNothingFromOtherFiles) {
    const std::string bear = "B\xC3\xA4r & Co";
    const std::string link = "http://example.invalid/b\xC3\xA4r";
    const EncodingCase cases[] = {
        {"enc_utf8_bom.xml", bear, link},
        {"enc_utf8_declared.xml", bear, link},
        {"enc_utf8_undeclared.xml", bear, link},
        {"enc_utf16le_bom.xml", bear, link},
        {"enc_utf16be_bom.xml", bear, link},
        {"enc_latin1.xml", bear, link},
        {"enc_windows1252.xml", bear + " \xE2\x82\xAC", link},
        {"bad_utf32le_bom.xml", "", ""},
        {"bad_utf32be_nobom.xml", "", ""},
        {"bad_unknown_encoding.xml", "", ""},
        {"bad_empty.xml", "", ""},
        {"bad_truncated.xml", "", ""},
        {"bad_mismatched.xml", "", ""},
        {"bad_element_name.xml", "", ""},
        {"bad_no_root.xml", "", ""},
    };
    for (const EncodingCase& entry : cases) {
        SCOPED_TRACE(entry.fixture);
        // A fresh folder tree per case, so a file from one case can never be read in the next.
        CoreFolders folders;
        folders.PutDataFile("custom.xml", entry.fixture);
        folders.PutDataFile("favorites.xml", "enc_utf8_bom.xml");
        std::unique_ptr<TChannelManager> manager = LoadManager(folders);
        if (entry.name.empty()) {
            EXPECT_EQ(manager->CustomChannelCount(), 0);
        } else {
            EXPECT_EQ(CustomChannels(*manager), (ChannelPairs{{entry.name, entry.link}}));
        }
        // An unreadable file costs only its own list.
        EXPECT_EQ(manager->FavoriteCount(), 1);
    }
}

// The same unreadable file in all four places must leave all four lists empty, and the constructor
// must return normally rather than throw.
TEST(DirectoryEncodings, UnreadableFilesInEveryPlaceLeaveAnEmptyDirectory) {
    for (const char* fixture :
         {"bad_empty.xml", "bad_truncated.xml", "bad_utf32le_bom.xml", "bad_element_name.xml"}) {
        SCOPED_TRACE(fixture);
        CoreFolders folders;
        folders.PutProgramFile("countries.xml", fixture);
        folders.PutProgramFile("categories.xml", fixture);
        folders.PutDataFile("custom.xml", fixture);
        folders.PutDataFile("favorites.xml", fixture);
        std::unique_ptr<TChannelManager> manager = LoadManager(folders);
        EXPECT_EQ(manager->CountryCount(), 0);
        EXPECT_EQ(manager->CategoryCount(), 0);
        EXPECT_EQ(manager->CustomChannelCount(), 0);
        EXPECT_EQ(manager->FavoriteCount(), 0);
    }
}

TEST(DirectoryEncodings, SomethingOtherThanAFileLeavesItsListEmptyWithoutWaiting) {
    CoreFolders folders;
    // A folder would read as nothing; a pipe would block a reader forever.
    std::filesystem::create_directory(folders.DataFile("custom.xml"));
    // mkfifo returns 0 on success; ASSERT stops the test if the pipe cannot be made, since the
    // point is that opening it must not block the manager.
    ASSERT_EQ(mkfifo(folders.DataFile("favorites.xml").c_str(), 0600), 0);
    std::filesystem::create_directory(std::filesystem::path(folders.ProgramFolder()) / "countries.xml");
    ASSERT_EQ(mkfifo((std::filesystem::path(folders.ProgramFolder()) / "categories.xml").c_str(), 0600), 0);
    // Construction must come back at all; if the manager blocked on either pipe, the test would
    // hang here instead of failing.
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    EXPECT_EQ(manager->CustomChannelCount(), 0);
    EXPECT_EQ(manager->FavoriteCount(), 0);
    EXPECT_EQ(manager->CountryCount(), 0);
    EXPECT_EQ(manager->CategoryCount(), 0);
}

struct WriteCase {
    const char* label;
    ChannelPairs channels;
    std::string body; // between the declaration line and the final LF
};

// Each case adds the same pairs as custom channels and as favorites, then compares both files byte
// for byte. An empty value is written as a self-closing element, the five special characters
// become entities, UTF-8 passes through as it is, and list order is kept. The inner scope ends the
// manager before the files are read.
TEST(DirectoryWriting, WritesTheUsersFilesByteForByte) {
    const WriteCase cases[] = {
        {"one channel",
         {{"Arte", "http://example.invalid/arte"}},
         "<Channels><channel><name>Arte</name><link>http://example.invalid/arte</link></channel></Channels>"},
        {"empty name",
         {{"", "mms://example.invalid/x"}},
         "<Channels><channel><name/><link>mms://example.invalid/x</link></channel></Channels>"},
        {"empty name and link", {{"", ""}}, "<Channels><channel><name/><link/></channel></Channels>"},
        {"the five entities",
         {{"A&B <\"C\"> 'D'", "http://example.invalid/?a=1&b=2"}},
         "<Channels><channel><name>A&amp;B &lt;&quot;C&quot;&gt; &apos;D&apos;</name>"
         "<link>http://example.invalid/?a=1&amp;b=2</link></channel></Channels>"},
        {"UTF-8 text unchanged",
         {{"\xC3\x9C"
           "ber \xE2\x82\xAC \xF0\x9F\x93\xBA",
           "http://example.invalid/\xC3\xBC"}},
         "<Channels><channel><name>\xC3\x9C"
         "ber \xE2\x82\xAC \xF0\x9F\x93\xBA</name>"
         "<link>http://example.invalid/\xC3\xBC</link></channel></Channels>"},
        {"list order",
         {{"One", "a"}, {"Two", "b"}},
         "<Channels><channel><name>One</name><link>a</link></channel>"
         "<channel><name>Two</name><link>b</link></channel></Channels>"},
    };
    for (const WriteCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        CoreFolders folders;
        {
            std::unique_ptr<TChannelManager> manager = LoadManager(folders);
            for (const auto& [name, link] : entry.channels) {
                manager->AddCustomChannel(name, link);
                manager->AddFavorite(TChannel(name, link));
            }
        }
        // For example, the one-channel case expects the start bytes, then the single line of
        // Channels markup, then one LF, with no other whitespace.
        const std::string expected = kFileStart + entry.body + "\n";
        EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), expected);
        EXPECT_EQ(ReadFileBytes(folders.DataFile("favorites.xml")), expected);

        // What was written reads back as the same channels.
        std::unique_ptr<TChannelManager> reloaded = LoadManager(folders);
        EXPECT_EQ(CustomChannels(*reloaded), entry.channels);
        EXPECT_EQ(reloaded->FavoriteCount(), static_cast<int>(entry.channels.size()));
    }
}

// With no files at all, loading yields four empty lists and creates nothing. The first custom add
// writes only custom.xml, and removing the last channel leaves an empty Channels root rather than
// deleting the file.
TEST(DirectoryWriting, FirstStartHasNoFilesAndTheFirstChangeCreatesOne) {
    CoreFolders folders;
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    EXPECT_EQ(manager->CountryCount(), 0);
    EXPECT_EQ(manager->CategoryCount(), 0);
    EXPECT_EQ(manager->CustomChannelCount(), 0);
    EXPECT_EQ(manager->FavoriteCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(folders.DataFile("custom.xml")));

    manager->AddCustomChannel("Mine", "http://example.invalid/mine");
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")),
              kFileStart +
                  "<Channels><channel><name>Mine</name><link>http://example.invalid/mine</link></channel>"
                  "</Channels>\n");
    EXPECT_FALSE(std::filesystem::exists(folders.DataFile("favorites.xml")));

    manager->RemoveCustomChannel(manager->CustomChannels(0));
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), kFileStart + "<Channels></Channels>\n");
}

// Two channels with equal name and link are added, and removing the second must leave the first
// object at the same address, so removal matches the object and not its values.
TEST(DirectoryWriting, RemovesTheVeryObjectGivenAndRewritesTheFileEvenWhenItIsNotListed) {
    CoreFolders folders;
    folders.PutProgramFile("countries.xml", "countries_rules.xml");
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    manager->AddCustomChannel("Twin", "http://example.invalid/twin");
    manager->AddCustomChannel("Twin", "http://example.invalid/twin");
    TChannel* first = &manager->CustomChannels(0);
    manager->RemoveCustomChannel(manager->CustomChannels(1));
    ASSERT_EQ(manager->CustomChannelCount(), 1);
    EXPECT_EQ(&manager->CustomChannels(0), first);

    // A country's channel is not a custom channel: nothing is removed, the file is written anyway.
    std::filesystem::remove(folders.DataFile("custom.xml"));
    // Countries(0) is the first country in sorted order, and its two channels stay untouched.
    TChannel& countryChannel = manager->Countries(0).Items(0);
    manager->RemoveCustomChannel(countryChannel);
    EXPECT_EQ(manager->CustomChannelCount(), 1);
    EXPECT_EQ(manager->Countries(0).Count(), 2);
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")),
              kFileStart +
                  "<Channels><channel><name>Twin</name><link>http://example.invalid/twin</link></channel>"
                  "</Channels>\n");
}

// The callback captures dataFolder by reference, so changing the string between adds moves the
// next write. The second write lands in the new folder with both channels, because the whole list
// is written each time, and the old file keeps only the first.
TEST(DirectoryWriting, AsksForTheDataFolderAnewAtEveryWrite) {
    CoreFolders folders;
    std::string dataFolder = folders.DataFolder();
    TChannelManager manager(folders.ProgramFolder(), [&dataFolder] { return dataFolder; });
    manager.AddCustomChannel("One", "a");
    std::filesystem::create_directory(folders.Root() / "moved");
    // The trailing '/' keeps the same form that DataFolder() returns.
    dataFolder = (folders.Root() / "moved").string() + "/";
    manager.AddCustomChannel("Two", "b");
    const std::string both = kFileStart + "<Channels><channel><name>One</name><link>a</link></channel>"
                                          "<channel><name>Two</name><link>b</link></channel></Channels>\n";
    EXPECT_EQ(ReadFileBytes(folders.Root() / "moved" / "custom.xml"), both);
    EXPECT_NE(ReadFileBytes(folders.DataFile("custom.xml")), both);
}

// Countries(1) is the second country in sorted order, whose first channel is checked by name
// before use.
TEST(Favorites, AreCopiesThatLeaveTheDirectoryUntouched) {
    CoreFolders folders;
    folders.PutProgramFile("countries.xml", "countries_rules.xml");
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    TChannel& original = manager->Countries(1).Items(0);
    ASSERT_EQ(original.Name(), "Das Erste");

    // AddFavorite stores a new object with the same name and link and returns a reference to it,
    // which is also the last favorite.
    TChannel& favorite = manager->AddFavorite(original);
    EXPECT_NE(&favorite, &original);
    EXPECT_EQ(favorite.Name(), original.Name());
    EXPECT_EQ(favorite.Link(), original.Link());
    EXPECT_EQ(&manager->Favorites(0), &favorite);
    // IsFavorite matches by link, so the original country channel counts as a favorite even though
    // it is not the stored object.
    EXPECT_TRUE(manager->IsFavorite(original));

    // Removing the original object from the favourites does nothing but rewrite the file.
    manager->RemoveFavorite(original);
    EXPECT_EQ(manager->FavoriteCount(), 1);

    // Only removing the stored object empties the list; the country keeps its two channels and the
    // original object stays at the same place.
    manager->RemoveFavorite(favorite);
    EXPECT_EQ(manager->FavoriteCount(), 0);
    EXPECT_FALSE(manager->IsFavorite(original));
    EXPECT_EQ(manager->Countries(1).Count(), 2);
    EXPECT_EQ(&manager->Countries(1).Items(0), &original);
    EXPECT_EQ(ReadFileBytes(folders.DataFile("favorites.xml")), kFileStart + "<Channels></Channels>\n");
}

struct FavoriteLinkCase {
    const char* label;
    std::string favoriteLink;
    std::string channelLink;
    bool favorite;
};

// Each case stores one favorite and checks a channel under the same name and under another name
// with the same result, so only the link is compared. Matching uses case folding that covers more
// than ASCII, including folds from one letter to two, while a mere prefix never matches and two
// empty links do.
TEST(Favorites, MatchLinksWithoutRegardToLetterCase) {
    const FavoriteLinkCase cases[] = {
        {"same link", "http://example.invalid/a", "http://example.invalid/a", true},
        {"ASCII case", "HTTP://Example.Invalid/TV", "http://example.invalid/tv", true},
        {"accented letters", "http://example.invalid/\xC3\x84RD", "http://example.invalid/\xC3\xA4rd", true},
        {"full folding of sharp s", "http://example.invalid/STRASSE",
         "http://example.invalid/stra\xC3\x9F"
         "e",
         true},
        {"Greek final sigma", "http://example.invalid/\xCE\xA3", "http://example.invalid/\xCF\x82", true},
        {"another link", "http://example.invalid/a", "http://example.invalid/b", false},
        {"prefix only", "http://example.invalid/a", "http://example.invalid/ab", false},
        {"empty links", "", "", true},
    };
    for (const FavoriteLinkCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        CoreFolders folders;
        std::unique_ptr<TChannelManager> manager = LoadManager(folders);
        manager->AddFavorite(TChannel("Same name", entry.favoriteLink));
        EXPECT_EQ(manager->IsFavorite(TChannel("Same name", entry.channelLink)), entry.favorite);
        EXPECT_EQ(manager->IsFavorite(TChannel("Other name", entry.channelLink)), entry.favorite);
    }
}

// Favorites loaded from a file match without regard to case just like added ones, and matching
// follows the current list: after the second favorite is removed its link no longer matches, while
// the third still does.
TEST(Favorites, LoadedFavoritesMatchAsWellAsAddedOnes) {
    CoreFolders folders;
    folders.PutDataFile("favorites.xml", "custom_rules.xml");
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    EXPECT_TRUE(manager->IsFavorite(TChannel("x", "HTTP://EXAMPLE.INVALID/SECOND")));
    manager->RemoveFavorite(manager->Favorites(1));
    EXPECT_FALSE(manager->IsFavorite(TChannel("x", "HTTP://EXAMPLE.INVALID/SECOND")));
    EXPECT_TRUE(manager->IsFavorite(TChannel("x", "http://example.invalid/third")));
}

TEST(DirectoryEvents, ReportAdditionsBeforeTheFileIsWritten) {
    CoreFolders folders;
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    std::vector<std::string> seen;
    // The handler checks that the reported channel is the newest custom channel and records
    // whether custom.xml already existed when the event fired.
    manager->OnChannelAdded = [&](TChannelManager& sender, TChannel& channel) {
        EXPECT_EQ(&sender, manager.get());
        EXPECT_EQ(&channel, &sender.CustomChannels(sender.CustomChannelCount() - 1));
        seen.push_back("channel " + std::string(channel.Name()) +
                       (std::filesystem::exists(folders.DataFile("custom.xml")) ? " after write" : ""));
    };
    manager->OnCategoryAdded = [&](TChannelManager& sender, TCategory& category) {
        EXPECT_EQ(&sender, manager.get());
        EXPECT_EQ(&category, &sender.Categories(sender.CategoryCount() - 1));
        seen.push_back("category " + category.Name());
    };
    manager->AddCustomChannel("News 24", "http://example.invalid/n24");
    manager->AddCategory("Music");
    manager->AddFavorite(TChannel("Fav", "http://example.invalid/fav"));
    // Only custom channels and categories raise events; the favorite add raises none. The missing
    // " after write" shows the channel event fires before the file is written.
    EXPECT_EQ(seen, (std::vector<std::string>{"channel News 24", "category Music"}));
    // AddCategory creates an empty category and writes no file anywhere.
    EXPECT_EQ(manager->Categories(0).Count(), 0);
    // Categories are never written.
    EXPECT_FALSE(std::filesystem::exists(folders.DataFile("categories.xml")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folders.ProgramFolder()) / "categories.xml"));
}

} // namespace
} // namespace vistrel
