/*
 * Checks how TGTLanguageList builds its parallel Names and Codes lists from the systemLanguages
 * table and the catalogue files in a program folder. Each test creates real files in a temporary
 * folder. It then either sets SetSearchCatalogues(true), which scans the folder, or builds the
 * fixed list. Names are translated through the process translator at the moment the list is built,
 * so SetUp points that translator at an empty folder and sets English before every test.
 */
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "languages/GTLanguageList.h"
#include "languages/GTLanguagesEx.h"
#include "languages/Gettext.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using test::FixturePath;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The fixed list, given when catalogues are not searched. It is ordered by code, and English sits
// among the other languages rather than last.
const Strings kFixedCodes = {"da", "de", "en", "es", "fr", "it", "nl", "no", "ru", "sv"};

class LanguageListTest : public testing::Test {
protected:
    void SetUp() override {
        // The catalogue folder is the fixture's empty TempDir, so no names get translated unless a
        // test places a catalogue there.
        GetTranslator().SetCatalogueLocation(folder.Path().string() + "/", "vistrel");
        UseLanguage("en");
    }
    // Dropping the process translator keeps a language or folder set in one test from reaching the
    // next.
    void TearDown() override { ReleaseTranslator(); }

    TGTLanguageList MakeList(const fs::path& where) {
        // Catalogue files are looked for as prefix + code + ".mo" in the given folder. The path
        // needs the trailing "/" because the prefix is appended to it directly.
        return TGTLanguageList(systemLanguages, where.string() + "/", "vistrel");
    }

    // Shared by every test and built once from the system's locales, since TLanguagesEx is
    // default-constructed below.
    static const TLanguagesEx systemLanguages;
    TempDir folder;
};

const TLanguagesEx LanguageListTest::systemLanguages;

TEST_F(LanguageListTest, BuildsTheListFromTheCataloguesPresent) {
    struct TCase {
        const char* Name;
        Strings Files;
        Strings Folders;
        Strings Names;
        Strings Codes;
    };
    // The codes come out lower-cased: "vistrelpt_BR.mo" gives "pt_br", named "Portuguese
    // (Brazil)". An English catalogue never adds a second "en". Codes without a known locale are
    // kept with the name "<unknown>". Folders and near-miss names are ignored, and two spellings
    // of one code give a single entry.
    const std::vector<TCase> cases = {
        {"no catalogue", {}, {}, {"English"}, {"en"}},
        {"only German", {"vistrelde.mo"}, {}, {"German", "English"}, {"de", "en"}},
        {"code in capitals", {"vistrelDE.mo"}, {}, {"German", "English"}, {"de", "en"}},
        {"name in capitals", {"VISTRELde.MO"}, {}, {"German", "English"}, {"de", "en"}},
        {"English catalogue in capitals", {"vistrelEN.mo"}, {}, {"English"}, {"en"}},
        {"language with country",
         {"vistrelpt_BR.mo"},
         {},
         {"Portuguese (Brazil)", "English"},
         {"pt_br", "en"}},
        {"empty code", {"vistrel.mo"}, {}, {"<unknown>", "English"}, {"", "en"}},
        {"unknown code", {"vistrelxx.mo"}, {}, {"<unknown>", "English"}, {"xx", "en"}},
        {"a folder matching the pattern", {}, {"vistrelfr.mo"}, {"English"}, {"en"}},
        {"files that are no catalogues",
         {"vistrelde.txt", "otherde.mo", "vistrelde.mo.bak", "vistrelde.po", "vistre.mo"},
         {},
         {"English"},
         {"en"}},
        {"one code from two spellings",
         {"vistrelde.mo", "vistrelDE.mo"},
         {},
         {"German", "English"},
         {"de", "en"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder, so files from earlier cases cannot leak into it.
        TempDir programFolder;
        for (const std::string& name : c.Folders) {
            fs::create_directories(programFolder / name);
        }
        for (const std::string& name : c.Files) {
            WriteFileBytes(programFolder / name, "");
        }
        TGTLanguageList list = MakeList(programFolder.Path());
        // Switching searching on from its initial off state is what builds the list.
        list.SetSearchCatalogues(true);
        EXPECT_EQ(list.Names(), c.Names);
        EXPECT_EQ(list.Codes(), c.Codes);
    }
}

TEST_F(LanguageListTest, KeepsFileSystemOrderAndPutsEnglishLast) {
    TempDir programFolder;
    for (const char* name : {"vistrelfr.mo", "vistrelde.mo", "vistrelru.mo"}) {
        WriteFileBytes(programFolder / name, "");
    }
    // The expected order is whatever directory_iterator yields, not a sorted order.
    Strings listed;
    for (const auto& entry : fs::directory_iterator(programFolder.Path())) {
        std::string name = entry.path().filename().string();
        // All three names share the 7-letter "vistrel" prefix and a 2-letter code, so
        // "vistrelfr.mo" gives "fr".
        listed.push_back(name.substr(7, 2));
    }
    listed.push_back("en");

    TGTLanguageList list = MakeList(programFolder.Path());
    list.SetSearchCatalogues(true);
    EXPECT_EQ(list.Codes(), listed);
    ASSERT_EQ(list.Names().size(), 4u);
    EXPECT_EQ(list.Names()[3], "English");
}

TEST_F(LanguageListTest, MissingProgramFolderGivesEnglishOnly) {
    // A folder that does not exist is no error: the list still ends with English.
    TGTLanguageList list = MakeList(folder / "no-such-folder");
    list.SetSearchCatalogues(true);
    EXPECT_EQ(list.Codes(), Strings{"en"});
}

TEST_F(LanguageListTest, FixedListWhenNotSearching) {
    TGTLanguageList list = MakeList(folder.Path());
    // Refresh rebuilds in the current mode, and the mode is still off here, so it gives the fixed
    // list.
    list.Refresh();
    EXPECT_EQ(list.Codes(), kFixedCodes);
    EXPECT_EQ(list.Names(), (Strings{"Danish", "German", "English", "Spanish", "French", "Italian", "Dutch",
                                     "Norwegian", "Russian", "Swedish"}));
}

TEST_F(LanguageListTest, NamesAreTranslatedIntoTheLanguageCurrentWhenBuilt) {
    // The sample catalogue supplies German names for "German" and "English" in every domain, so
    // the list reads them.
    WriteFileBytes(folder / "vistrelde.mo", ReadFileBytes(FixturePath("languages/sample-le.mo")));
    UseLanguage("de");
    TGTLanguageList list = MakeList(folder.Path());
    list.SetSearchCatalogues(true);
    EXPECT_EQ(list.Names(), (Strings{"Deutsch", "Englisch"}));

    // Turning searching off rebuilds with the fixed list. German stays index 1 and English index
    // 2, as in kFixedCodes, while "Danish" keeps its English wording.
    list.SetSearchCatalogues(false);
    EXPECT_EQ(list.Names()[1], "Deutsch");
    EXPECT_EQ(list.Names()[2], "Englisch");
    EXPECT_EQ(list.Names()[0], "Danish");

    // The names keep the wording they got when the list was built.
    UseLanguage("en");
    EXPECT_EQ(list.Names()[1], "Deutsch");
}

TEST_F(LanguageListTest, SearchCataloguesRebuildsOnlyOnAChange) {
    WriteFileBytes(folder / "vistrelde.mo", "");
    TGTLanguageList list = MakeList(folder.Path());
    // A freshly made list is neither searching nor built: it has no codes until a mode change or
    // Refresh.
    EXPECT_FALSE(list.SearchCatalogues());
    EXPECT_TRUE(list.Codes().empty());

    // Setting the mode it already has does not build anything.
    list.SetSearchCatalogues(false);
    EXPECT_TRUE(list.Codes().empty());

    list.SetSearchCatalogues(true);
    EXPECT_EQ(list.Codes(), (Strings{"de", "en"}));

    list.Add("Klingon", "tlh");
    // Setting true again while already true is no change, so the entry added by hand is kept.
    list.SetSearchCatalogues(true);
    EXPECT_EQ(list.Codes(), (Strings{"de", "en", "tlh"}));
    EXPECT_EQ(list.Names().back(), "Klingon");

    list.SetSearchCatalogues(false);
    EXPECT_EQ(list.Codes(), kFixedCodes);
}

} // namespace
} // namespace vistrel
