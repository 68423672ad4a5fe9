/*
 * Checks TPluralRule, which parses a gettext Plural-Forms value and picks a form for a count. It
 * also checks the plural lookups that TMoCatalogue and TTranslator build on the rule, and
 * right-to-left detection by language code. A rule that Parse refuses gives no value, and
 * FromHeader then falls back to English's two forms chosen by n != 1. Counts are unsigned long,
 * and expressions are evaluated with C precedence in unsigned arithmetic.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "languages/MoBytes.h"
#include "languages/MoCatalogue.h"
#include "languages/PluralRule.h"
#include "languages/TextDirection.h"
#include "languages/Translator.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace vistrel {
namespace {

using test::FixturePath;
using test::MoBytes;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Picked to hit the edges of the rules below: 0, 1, 11-12, 21-22, 101, 111 and 1000.
const std::vector<unsigned long> kCounts = {0, 1, 2, 3, 5, 11, 12, 21, 22, 25, 101, 111, 1000};

struct TLanguageRule {
    const char* Language;
    const char* PluralForms;
    int FormCount;
    // The form of each of kCounts, in order.
    std::vector<int> Forms;
};

// The rules as the languages' own catalogues write them.
const std::vector<TLanguageRule> kLanguageRules = {
    {"Polish",
     "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
     3,
     {2, 0, 1, 1, 2, 2, 2, 2, 1, 2, 2, 2, 2}},
    {"Ukrainian",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
     3,
     {2, 0, 1, 1, 2, 2, 2, 0, 1, 2, 0, 2, 2}},
    {"Russian",
     "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;",
     3,
     {2, 0, 1, 1, 2, 2, 2, 0, 1, 2, 0, 2, 2}},
    {"Arabic",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
     6,
     {0, 1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 4, 5}},
    {"Japanese", "nplurals=1; plural=0;", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"English", " nplurals=2; plural=(n != 1);", 2, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

TEST(PluralRule, ChoosesTheFormsOfRealLanguages) {
    for (const TLanguageRule& language : kLanguageRules) {
        SCOPED_TRACE(language.Language);
        std::optional<TPluralRule> rule = TPluralRule::Parse(language.PluralForms);
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->FormCount(), language.FormCount);
        for (std::size_t i = 0; i < kCounts.size(); ++i) {
            EXPECT_EQ(rule->FormFor(kCounts[i]), language.Forms[i]) << "n = " << kCounts[i];
        }
    }
}

// The value of an expression, read through a rule with enough forms to show it.
int ValueOf(const std::string& expression, unsigned long n) {
    // With 32 forms, any value from 0 to 31 comes back unchanged as the form. A larger value falls
    // back to form 0, so this reads plain expression values only when they are small.
    std::optional<TPluralRule> rule = TPluralRule::Parse("nplurals=32; plural=" + expression + ";");
    EXPECT_TRUE(rule.has_value()) << expression;
    // -1 marks a refused expression and matches no expected value.
    return rule ? rule->FormFor(n) : -1;
}

TEST(PluralRule, EvaluatesCPrecedenceAndAssociativity) {
    struct TCase {
        const char* Expression;
        unsigned long N;
        int Value;
    };
    // "3-5" wraps to a huge unsigned value, and "n" with n = 40 gives 40. Both are at or above
    // nplurals=32, so both give form 0.
    const TCase cases[] = {
        {"2+3*4", 0, 14},
        {"(2+3)*4", 0, 20},
        {"10-2-3", 0, 5},
        {"20/2/5", 0, 2},
        {"17%5*2", 0, 4},
        {"!n", 0, 1},
        {"!n", 4, 0},
        {"!!n", 4, 1},
        {"n!=1", 1, 0},
        {"1 ? 2 : 3 ? 4 : 5", 0, 2},
        {"0 ? 2 : 0 ? 4 : 5", 0, 5},
        {"n>2 ? n<5 ? 1 : 2 : 3", 4, 1},
        {"n>2 ? n<5 ? 1 : 2 : 3", 7, 2},
        {"n>2 ? n<5 ? 1 : 2 : 3", 1, 3},
        {"n<3 && n>=1 || n==7", 7, 1},
        {"n<3 && n>=1 || n==7", 0, 0},
        {"n<=2 == 1", 2, 1},
        {"1 < 2 < 3", 0, 1}, // (1 < 2) < 3
        {"( ( n ) )", 9, 9},
        {"3-5", 0, 0}, // wraps as unsigned: outside the forms, so the first
        {"n", 40, 0},  // a form beyond nplurals is the first
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ValueOf(c.Expression, c.N), c.Value) << c.Expression << " with n = " << c.N;
    }
}

TEST(PluralRule, DivisionByZeroGivesTheEnglishForm) {
    for (const char* expression : {"n/0", "n%0", "5 % (n-n)", "n==1 ? 0 : 1/(n-3)"}) {
        SCOPED_TRACE(expression);
        // These values have no trailing ";", and Parse still accepts them.
        std::optional<TPluralRule> rule = TPluralRule::Parse(std::string("nplurals=3; plural=") + expression);
        ASSERT_TRUE(rule.has_value());
        // Division by zero gives the English choice. With "n==1 ? 0 : 1/(n-3)", n = 1 takes the
        // first branch and gives 0, while n = 3 divides by zero and gives 1.
        EXPECT_EQ(rule->FormFor(1), 0);
        EXPECT_EQ(rule->FormFor(3), 1);
    }
}

TEST(PluralRule, MalformedRulesFallBackToEnglish) {
    // Nesting 200 levels deep and a 5001-term chain are both refused outright, not evaluated.
    const std::string deepParentheses = std::string(200, '(') + "n" + std::string(200, ')');
    const std::string deepNots = std::string(200, '!') + "n";
    std::string longChain = "n";
    for (int i = 0; i < 5000; ++i) {
        longChain += "+n";
    }
    // Besides syntax errors, Parse refuses a missing nplurals or plural, nplurals 0 or 200, unary
    // minus, "=" and "<>", unknown names, trailing text and a literal too large for its type.
    const std::vector<std::string> malformed = {
        "",
        "nplurals=2;",
        "plural=n != 1;",
        "nplurals=x; plural=n != 1;",
        "nplurals=0; plural=0;",
        "nplurals=200; plural=n;",
        "nplurals=3; plural=n==1 ? 0 : ;",
        "nplurals=3; plural=n==1 ? 0 1;",
        "nplurals=2; plural=(n != 1;",
        "nplurals=2; plural=n != 1);",
        "nplurals=2; plural=m != 1;",
        "nplurals=2; plural=nn;",
        "nplurals=2; plural=n = 1;",
        "nplurals=2; plural=n <> 1;",
        "nplurals=2; plural=-n;",
        "nplurals=2; plural=n != 1 garbage;",
        "nplurals=2; plural=99999999999999999999999999;",
        "nplurals=2; plural=" + deepParentheses + ";",
        "nplurals=2; plural=" + deepNots + ";",
        "nplurals=2; plural=" + longChain + ";",
    };
    for (const std::string& value : malformed) {
        SCOPED_TRACE(value.substr(0, 80));
        EXPECT_FALSE(TPluralRule::Parse(value).has_value());
        // The same value read from a full header falls back to two forms, with form 0 only for n =
        // 1.
        TPluralRule rule =
            TPluralRule::FromHeader("Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + value + "\n");
        EXPECT_EQ(rule.FormCount(), 2);
        EXPECT_EQ(rule.FormFor(1), 0);
        EXPECT_EQ(rule.FormFor(0), 1);
        EXPECT_EQ(rule.FormFor(5), 1);
    }
}

TEST(PluralRule, IsReadFromItsHeaderLine) {
    // The "Plural-Forms" key is matched in any letter case, and the lines around it are ignored.
    TPluralRule rule =
        TPluralRule::FromHeader("Language: pl\nplural-forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && "
                                "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\nX-Other: 1\n");
    EXPECT_EQ(rule.FormCount(), 3);
    EXPECT_EQ(rule.FormFor(22), 1);
    EXPECT_EQ(rule.FormFor(25), 2);
    // A header without the line gets the English rule.
    TPluralRule none = TPluralRule::FromHeader("Language: ja\nContent-Type: text/plain; charset=UTF-8\n");
    EXPECT_EQ(none.FormCount(), 2);
    EXPECT_EQ(none.FormFor(2), 1);
}

TEST(MoCataloguePlurals, MsgfmtCatalogueAnswersEachPolishForm) {
    auto catalogue = TMoCatalogue::Parse(ReadFileBytes(FixturePath("languages/plural-pl.mo")));
    ASSERT_NE(catalogue, nullptr);
    struct TCase {
        unsigned long N;
        const char* Expected;
    };
    for (const TCase& c :
         {TCase{1, "%d kanał"}, TCase{2, "%d kanały"}, TCase{22, "%d kanały"}, TCase{5, "%d kanałów"},
          TCase{12, "%d kanałów"}, TCase{0, "%d kanałów"}, TCase{1000, "%d kanałów"}}) {
        // FindPlural is keyed by the singular original and picks the translation form by the
        // catalogue's own Polish rule: 22 gives form 1 and 12 gives form 2.
        std::optional<std::string_view> found = catalogue->FindPlural("%d channel", c.N);
        ASSERT_TRUE(found.has_value()) << c.N;
        EXPECT_EQ(*found, c.Expected) << c.N;
    }
    // Find on a plural entry gives its first form.
    EXPECT_EQ(catalogue->Find("%d channel"), std::optional<std::string_view>("%d kanał"));
    EXPECT_FALSE(catalogue->FindPlural("%d channels", 5).has_value());
    EXPECT_FALSE(catalogue->FindPlural("Missing", 5).has_value());
    // An ordinary entry has one form; a count that asks for another finds none.
    EXPECT_EQ(catalogue->FindPlural("Channel", 1), std::optional<std::string_view>("Kanał"));
    // Under the Polish rule, 5 asks for form 2, which an ordinary one-form entry does not have.
    EXPECT_FALSE(catalogue->FindPlural("Channel", 5).has_value());
}

TEST(TranslatorPlurals, UsesTheCatalogueFormOrEnglish) {
    TempDir folder;
    WriteFileBytes(folder / "vistrelpl.mo", ReadFileBytes(FixturePath("languages/plural-pl.mo")));
    // A catalogue whose rule is malformed answers with the English choice among its own forms.
    const std::string header =
        "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=n ? ;\n";
    // In MO data, the singular and plural originals are joined by a NUL, and so are the translated
    // forms.
    WriteFileBytes(
        folder / "vistrelxx.mo",
        MoBytes({{"", header}, {std::string("%d file") + '\0' + "%d files", std::string("A") + '\0' + "B"}}));
    TTranslator translator(folder.Path().string() + "/", "vistrel", "en");

    // In English, with no catalogue, the originals are chosen by n != 1, so 0 gives the plural.
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d channel", "%d channels", 1), "%d channel");
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d channel", "%d channels", 0), "%d channels");
    translator.UseLanguage("pl");
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d channel", "%d channels", 3), "%d kanały");
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d channel", "%d channels", 111), "%d kanałów");
    // A text missing from the Polish catalogue falls back to the English choice, not the Polish
    // rule: 3 gives "%d songs".
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d song", "%d songs", 3), "%d songs");
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d song", "%d songs", 1), "%d song");
    translator.UseLanguage("xx");
    // The rule "n ? " is malformed, so the English choice picks between the catalogue's own forms:
    // 1 gives "A" and 7 gives "B".
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d file", "%d files", 1), "A");
    EXPECT_EQ(translator.TranslatePluralInDomain("default", "%d file", "%d files", 7), "B");
}

TEST(TextDirection, ComesFromTheLanguagesScript) {
    for (const char* code : {"ar", "ar_EG", "he", "fa", "ur", "ar_SA"}) {
        EXPECT_TRUE(IsRightToLeftLanguage(code)) << code;
    }
    // Codes written in other scripts, an empty code and text that is no code at all are all
    // left-to-right.
    for (const char* code : {"", "en", "de", "pt_BR", "zh_CN", "ja", "ko", "hi", "uk", "tr", "not a code"}) {
        EXPECT_FALSE(IsRightToLeftLanguage(code)) << code;
    }
}

} // namespace
} // namespace vistrel
