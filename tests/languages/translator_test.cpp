/*
 * Checks TTranslator, which opens prefix + language + ".mo" from a catalogue folder for the
 * current language and answers lookups per domain. It also checks the process-wide Gettext
 * functions and StartLanguageFrom. A catalogue is looked for once per language change, and a
 * damaged one counts as missing. A catalogue without UTF-8 turns off each domain that reads it,
 * for the rest of the translator's life, and reports this once per domain through the problem
 * handler.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "languages/Gettext.h"
#include "languages/StartLanguage.h"
#include "languages/Translator.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::FixturePath;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// One call to the problem handler, kept so the tests can check how many problems were reported and
// their wording.
struct TShownProblem {
    std::string Title;
    std::string Text;
};

class TranslatorTest : public testing::Test {
protected:
    void PlaceCatalogue(const std::string& fixture, const std::string& name) {
        WriteFileBytes(folder / name, ReadFileBytes(FixturePath("languages/" + fixture)));
    }
    TTranslator MakeTranslator(const std::string& startLanguage = "en") {
        // The folder path needs a trailing "/" because the catalogue file name is appended to it
        // directly.
        return TTranslator(folder.Path().string() + "/", "vistrel", startLanguage);
    }
    void RecordProblems(TTranslator& translator) {
        // Captures this, so the translator must not outlive the fixture.
        translator.SetProblemHandler([this](const std::string& title, const std::string& text) {
            problems.push_back({title, text});
        });
    }

    TempDir folder;
    std::vector<TShownProblem> problems;
};

TEST_F(TranslatorTest, FindsTheCatalogueOfTheCurrentLanguage) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Files;
        std::vector<std::string> Folders;
        std::string Language;
        std::string Expected;
    };
    // File names on disk are matched whatever their letter case. "de_AT" falls back to "de", and a
    // modifier such as "@euro" is dropped. Codes holding "/" or ".." never reach a file outside
    // the catalogue name, so those cases get English.
    const std::vector<TCase> cases = {
        {"exact name", {"vistrelde.mo"}, {}, "de", "Hallo"},
        {"code in capitals on disk", {"vistrelDE.mo"}, {}, "de", "Hallo"},
        {"country part in capitals on disk", {"vistrelpt_BR.mo"}, {}, "pt_br", "Hallo"},
        {"language and country fall back to the language", {"vistrelde.mo"}, {}, "de_AT", "Hallo"},
        {"modifier dropped", {"vistrelde.mo"}, {}, "de_DE@euro", "Hallo"},
        {"the country's own catalogue comes first",
         {"vistrelde.mo", "vistrelde_AT.mo"},
         {},
         "de_AT",
         "Hallo"},
        {"another language's catalogue", {"vistrelde.mo"}, {}, "fr", "Hello"},
        {"another program's catalogue", {"otherde.mo"}, {}, "de", "Hello"},
        {"a folder with the catalogue's name", {}, {"vistrelde.mo"}, "de", "Hello"},
        {"a code that leaves the folder", {"x.mo"}, {"vistrel"}, "/../x", "Hello"},
        {"a code that leads into a sub-folder", {"vistrel/x.mo"}, {"vistrel"}, "/x", "Hello"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A folder per case, so one case's files cannot answer another case's lookup.
        TempDir caseFolder;
        for (const std::string& name : c.Folders) {
            fs::create_directories(caseFolder / name);
        }
        for (const std::string& name : c.Files) {
            WriteFileBytes(caseFolder / name, ReadFileBytes(FixturePath("languages/sample-le.mo")));
        }
        TTranslator translator(caseFolder.Path().string() + "/", "vistrel", "en");
        translator.UseLanguage(c.Language);
        EXPECT_EQ(translator.Translate("Hello"), c.Expected);
    }
}

TEST_F(TranslatorTest, MissingCatalogueKeepsEnglishUntilTheLanguageChanges) {
    TTranslator translator = MakeTranslator();
    RecordProblems(translator);
    translator.UseLanguage("de");
    // A missing catalogue is not reported: problems stays empty at the end.
    EXPECT_EQ(translator.Translate("Hello"), "Hello");

    // Not looked for again while the language stays.
    PlaceCatalogue("sample-le.mo", "vistrelde.mo");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    // Setting the same language again does not look again, so the catalogue placed meanwhile stays
    // unread.
    translator.UseLanguage("de");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");

    // Only a real change of language clears the remembered miss.
    translator.UseLanguage("fr");
    translator.UseLanguage("de");
    EXPECT_EQ(translator.Translate("Hello"), "Hallo");
    EXPECT_TRUE(problems.empty());
}

TEST_F(TranslatorTest, MalformedCatalogueIsTreatedAsMissing) {
    std::string bytes = ReadFileBytes(FixturePath("languages/sample-le.mo"));
    // Half the file is left, which makes the parse fail. It is then handled as if absent, with no
    // problem reported.
    WriteFileBytes(folder / "vistrelde.mo", bytes.substr(0, bytes.size() / 2));
    TTranslator translator = MakeTranslator();
    RecordProblems(translator);
    translator.UseLanguage("de");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    EXPECT_EQ(translator.TranslateInDomain("languages", "German"), "German");
    EXPECT_TRUE(problems.empty());
}

TEST_F(TranslatorTest, EveryDomainReadsTheSameCatalogue) {
    PlaceCatalogue("sample-le.mo", "vistrelde.mo");
    TTranslator translator = MakeTranslator();
    translator.UseLanguage("de");
    EXPECT_EQ(translator.TranslateInDomain("languages", "German"), "Deutsch");
    EXPECT_EQ(translator.TranslateInDomain("default", "German"), "Deutsch");
    EXPECT_EQ(translator.Translate("Greetings"), "Grüße");
    EXPECT_EQ(translator.Translate("Not in the catalogue"), "Not in the catalogue");
}

TEST_F(TranslatorTest, CatalogueWithoutUtf8TurnsItsDomainOffForTheRun) {
    PlaceCatalogue("latin1.mo", "vistrelde.mo");
    PlaceCatalogue("sample-le.mo", "vistrelfr.mo");
    TTranslator translator = MakeTranslator();
    RecordProblems(translator);
    translator.UseLanguage("de");

    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    // The message names the file by its absolute path.
    const std::string path = fs::absolute(folder / "vistrelde.mo").string();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Title, "Localization problem");
    EXPECT_EQ(problems[0].Text,
              "The translation for the language code de (in " + path +
                  ") does not have charset=utf-8 in its Content-Type. Translations are turned off.");

    // Told once per domain; the other domain meets the same file on its own.
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(translator.TranslateInDomain("languages", "Hello"), "Hello");
    EXPECT_EQ(problems.size(), 2u);

    // A good catalogue later does not turn the domains on again.
    translator.UseLanguage("fr");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    EXPECT_EQ(translator.TranslateInDomain("languages", "German"), "German");
    EXPECT_EQ(problems.size(), 2u);
    // A domain that never met the bad catalogue translates.
    EXPECT_EQ(translator.TranslateInDomain("other", "Hello"), "Hallo");
}

TEST_F(TranslatorTest, ProblemHandlerMayTranslateWhileItRuns) {
    // The message box runs a nested event loop in which the window may translate more texts.
    PlaceCatalogue("latin1.mo", "vistrelde.mo");
    TTranslator translator = MakeTranslator();
    std::string translatedInside;
    // The handler translates in another domain while it is still running. The nested lookup must
    // return and not deadlock or recurse without end.
    translator.SetProblemHandler([&](const std::string&, const std::string&) {
        translatedInside = translator.TranslateInDomain("languages", "Hello");
    });
    translator.UseLanguage("de");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    EXPECT_EQ(translatedInside, "Hello");
}

TEST_F(TranslatorTest, EmptyCodeMeansTheStartLanguage) {
    PlaceCatalogue("sample-le.mo", "vistrelde.mo");
    TTranslator translator = MakeTranslator("de");
    EXPECT_EQ(translator.CurrentLanguage(), "de");
    translator.UseLanguage("en");
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    // The empty code returns to the start language, and its catalogue is read again.
    translator.UseLanguage("");
    EXPECT_EQ(translator.CurrentLanguage(), "de");
    EXPECT_EQ(translator.Translate("Hello"), "Hallo");
}

TEST_F(TranslatorTest, MovedCataloguesAreOpenedAtTheNextLookup) {
    TempDir other;
    WriteFileBytes(other / "otherde.mo", ReadFileBytes(FixturePath("languages/sample-le.mo")));
    TTranslator translator = MakeTranslator("de");
    // There is no "vistrelde.mo" in the fixture folder, so the start language "de" finds nothing.
    EXPECT_EQ(translator.Translate("Hello"), "Hello");
    // A new location and prefix take effect at the next lookup, without another UseLanguage.
    translator.SetCatalogueLocation(other.Path().string() + "/", "other");
    EXPECT_EQ(translator.Translate("Hello"), "Hallo");
}

TEST(StartLanguage, ComesFromLangOrTheUsersLocale) {
    struct TCase {
        const char* Lang;
        const char* UserLanguage;
        const char* UserCountry;
        const char* Expected;
    };
    // LANG wins when set: everything from the first "." is dropped, and "C" is kept as it is. An
    // empty LANG, or one holding only an encoding, uses the user's language and country. "no"
    // becomes "nb", and an empty country leaves just the language.
    const TCase cases[] = {
        {"de_DE.UTF-8", "fr", "FR", "de_DE"},
        {"pt_BR", "fr", "FR", "pt_BR"},
        {"fr.ISO-8859-1.x", "", "", "fr"},
        {"C", "en", "US", "C"},
        {"", "de", "AT", "de_AT"},
        {"", "no", "NO", "nb_NO"},
        {"", "nn", "NO", "nn_NO"},
        {"", "fr", "", "fr"},
        {".UTF-8", "it", "IT", "it_IT"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.Lang);
        EXPECT_EQ(StartLanguageFrom(c.Lang, c.UserLanguage, c.UserCountry), c.Expected);
    }
}

TEST(Gettext, ProcessTranslatorStartsInTheLanguageOfLang) {
    // ScopedEnv sets LANG for this scope only.
    test::ScopedEnv lang("LANG", "fr_FR.UTF-8");
    // Releasing first makes the next access build a new process translator from the LANG set
    // above.
    ReleaseTranslator();
    EXPECT_EQ(CurrentLanguage(), "fr_FR");
    EXPECT_EQ(GetTranslator().StartLanguage(), "fr_FR");
    UseLanguage("en");
    EXPECT_EQ(CurrentLanguage(), "en");
    // Released again so later tests do not inherit "fr_FR".
    ReleaseTranslator();
}

TEST(Gettext, LooksUpInTheProcessTranslator) {
    TempDir folder;
    WriteFileBytes(folder / "vistrelde.mo", ReadFileBytes(FixturePath("languages/sample-le.mo")));
    GetTranslator().SetCatalogueLocation(folder.Path().string() + "/", "vistrel");
    UseLanguage("de");
    // _ looks up in the default domain, and kLanguagesDomain reads the same catalogue.
    EXPECT_EQ(_("Hello"), "Hallo");
    EXPECT_EQ(TranslateInDomain(kLanguagesDomain, "English"), "Englisch");
    UseLanguage("en");
    EXPECT_EQ(_("Hello"), "Hello");
    ReleaseTranslator();
}

} // namespace
} // namespace vistrel
