/*
 * Checks the process-wide start-up objects: the system language table and the language list,
 * created and released through free functions. They are checked against the catalogues placed
 * beside the test program. The list must be created after the system languages and the
 * translator's language is set. Release runs in reverse order, and each accessor throws
 * std::logic_error outside its lifetime.
 */
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "languages/Gettext.h"
#include "languages/LanguageStartup.h"
#include "platform/Folders.h"

namespace vistrel {
namespace {

using Strings = std::vector<std::string>;

// Start-up against the catalogues the build placed beside the program; the test programs are
// built into the same folder.
class LanguageStartupTest : public testing::Test {
protected:
    // ProgramFolder is where the shipped catalogues are, so the list finds them under the
    // "vistrel" prefix.
    void SetUp() override { GetTranslator().SetCatalogueLocation(platform::ProgramFolder(), "vistrel"); }
    // Releases in the reverse order of creation, so a failed test leaves nothing behind for the
    // next one.
    void TearDown() override {
        ReleaseLanguageList();
        ReleaseSystemLanguages();
        ReleaseTranslator();
    }

    // Searches the parallel Codes and Names vectors by index. An absent code gives "(not listed)",
    // which then shows in the failure message instead of an out-of-range read.
    static std::string NameOf(const std::string& code) {
        const TGTLanguageList& list = LanguageList();
        for (std::size_t i = 0; i < list.Codes().size(); ++i) {
            if (list.Codes()[i] == code) {
                return list.Names()[i];
            }
        }
        return "(not listed)";
    }
};

TEST_F(LanguageStartupTest, ListsTheShippedCataloguesWithNamesInTheLanguageOfTheMoment) {
    struct TCase {
        const char* Language;
        std::vector<std::pair<const char*, const char*>> Names;
    };
    const std::vector<TCase> cases = {
        {"en",
         {{"de", "German"},
          {"es", "Spanish"},
          {"fr", "French"},
          {"it", "Italian"},
          {"pt_br", "Portuguese (Brazil)"},
          {"ru", "Russian"},
          {"en", "English"}}},
        {"de",
         {{"de", "Deutsch"},
          {"es", "Spanisch"},
          {"fr", "Französisch"},
          {"it", "Italienisch"},
          {"pt_br", "Portugiesisch (Brasilien)"},
          {"ru", "Russisch"},
          {"en", "Englisch"}}},
        {"pt_BR", {{"pt_br", "Português (Brasil)"}, {"en", "Inglês"}}},
    };
    // Language names are fixed when the list is built, so each case sets its language before
    // creating the objects.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        UseLanguage(c.Language);
        CreateSystemLanguages();
        CreateLanguageList();
        EXPECT_TRUE(LanguageList().SearchCatalogues());
        EXPECT_EQ(LanguageList().Codes().back(), "en");
        // Only the listed codes are checked, so other shipped catalogues may also be present.
        for (const auto& [code, name] : c.Names) {
            EXPECT_EQ(NameOf(code), name) << code;
        }
        // Released inside the loop so the next case builds both objects again in its own language.
        ReleaseLanguageList();
        ReleaseSystemLanguages();
    }
}

TEST_F(LanguageStartupTest, ObjectsExistOnlyBetweenCreationAndRelease) {
    EXPECT_THROW(SystemLanguages(), std::logic_error);
    EXPECT_THROW(LanguageList(), std::logic_error);
    CreateSystemLanguages();
    // The system languages alone are not enough: the list exists only after CreateLanguageList.
    EXPECT_THROW(LanguageList(), std::logic_error);
    CreateLanguageList();
    EXPECT_FALSE(LanguageList().Codes().empty());
    ReleaseLanguageList();
    EXPECT_THROW(LanguageList(), std::logic_error);
    // Releasing the list leaves the system languages in place.
    EXPECT_GT(SystemLanguages().Count(), 0u);
    ReleaseSystemLanguages();
    EXPECT_THROW(SystemLanguages(), std::logic_error);
}

} // namespace
} // namespace vistrel
