/*
 * Checks TLanguagesEx, which maps a language code to a locale id and a locale id to an English
 * name. It is checked once with a hand-made table and once with the system's own locales. Lookups
 * ignore letter case and answer "<unknown>" for any code or id the table does not hold.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "languages/GTLanguagesEx.h"

namespace vistrel {
namespace {

struct TCodeCase {
    const char* Code;
    const char* Name;
};

TEST(LanguagesEx, CodeTableKeepsTheFirstLocaleOfEachCode) {
    // Each row gives language, country, locale id text and name. The test shows that several rows
    // can share one code and that the first of them answers the code.
    const TLanguagesEx table({
        {"en", "US", "en_US", "English (United States)"},
        {"en", "", "en", "English"},
        {"en", "GB", "en_GB", "English (United Kingdom)"},
        {"", "XX", "_XX", "No language"},
        {"de", "DE", "de_DE", "German (Germany)"},
        {"de", "DE", "de_DE_x", "German (Germany, second)"},
        {"sr", "", "sr_Latn", "Serbian (Latin)"},
    });
    // Seven rows give a count of six.
    EXPECT_EQ(table.Count(), 6u);
    // "en" answers with the first "en" row, "English (United States)", not the plain "en" row.
    // "sr_" and "_xx" are not matched. A code with an encoding suffix such as ".UTF-8" is not
    // trimmed, so it is unknown.
    const TCodeCase cases[] = {
        {"en", "English (United States)"},
        {"en_us", "English (United States)"},
        {"EN_gb", "English (United Kingdom)"},
        {"de", "German (Germany)"},
        {"DE_DE", "German (Germany)"},
        {"sr", "Serbian (Latin)"},
        {"sr_", "<unknown>"},
        {"_xx", "<unknown>"},
        {"fr", "<unknown>"},
        {"", "<unknown>"},
        {"en_US.UTF-8", "<unknown>"},
    };
    for (const TCodeCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(table.NameOfLocale(table.LocaleIdOf(c.Code)), c.Name);
    }
    // An unknown code gives id 0, and id 0 has no name.
    EXPECT_EQ(table.LocaleIdOf("fr"), 0);
    // Id 0, negative ids and ids past the end of the table all give "<unknown>", not an
    // out-of-range read.
    for (int id : {0, -1, 7, 1000}) {
        EXPECT_EQ(table.NameOfLocale(id), "<unknown>") << id;
    }
}

TEST(LanguagesEx, SystemLocalesHaveTheirEnglishNames) {
    // Default construction reads the system's locales, which the count check expects to number
    // more than 100.
    const TLanguagesEx table;
    ASSERT_GT(table.Count(), 100u);
    const TCodeCase cases[] = {
        {"de", "German"},
        {"DE_de", "German (Germany)"},
        {"pt_br", "Portuguese (Brazil)"},
        {"en", "English"},
        {"en_GB", "English (United Kingdom)"},
        {"nb_no", "Norwegian Bokmål (Norway)"},
        {"ru", "Russian"},
        {"zz", "<unknown>"},
    };
    for (const TCodeCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(table.NameOfLocale(table.LocaleIdOf(c.Code)), c.Name);
    }
    // A bare language and the language with its country get separate locale ids.
    EXPECT_NE(table.LocaleIdOf("de"), table.LocaleIdOf("de_DE"));
    EXPECT_NE(table.LocaleIdOf("de"), 0);
}

} // namespace
} // namespace vistrel
