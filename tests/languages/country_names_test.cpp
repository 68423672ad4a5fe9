#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>

#include "languages/CountryNames.h"
#include "languages/Gettext.h"
#include "platform/Folders.h"

namespace vistrel {
namespace {

struct TRegionCase {
    const char* Name;
    const char* Region;
};

TEST(CountryNames, EnglishNamesFindTheirRegion) {
    const TCountryNames names;
    const TRegionCase cases[] = {
        {"Iceland", "IS"},
        {"ICELAND", "IS"},
        {"united states", "US"},
        // ICU's short and variant forms, as other directory files write them.
        {"UK", "GB"},
        {"Czech Republic", "CZ"},
        {"Ivory Coast", "CI"},
        // ICU writes "Bosnia & Herzegovina" and "Côte d’Ivoire".
        {"Bosnia and Herzegovina", "BA"},
        {"C\xC3\xB4te d'Ivoire", "CI"},
        {"Atlantis", ""},
        {"Europe", ""},
        {"Iceland ", ""},
        {"", ""},
    };
    for (const TRegionCase& c : cases) {
        EXPECT_EQ(names.RegionOf(c.Name), c.Region) << c.Name;
    }
}

struct TNameCase {
    const char* Name;
    const char* Language;
    const char* Expected;
};

TEST(CountryNames, IcuNamesInTheLanguageOnlyWhereIcuHasItsOwn) {
    // ICU falls back to its default locale for a language it does not know; that must not show
    // German names for a language that is not German.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale before = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale::getGerman(), status);
    ASSERT_TRUE(U_SUCCESS(status));

    TCountryNames names;
    const TNameCase cases[] = {
        {"Iceland", "de", "Island"},
        {"iceland", "de", "Island"},
        {"Iceland", "pt_br", "Isl\xC3\xA2ndia"},
        {"Iceland", "ru", "\xD0\x98\xD1\x81\xD0\xBB\xD0\xB0\xD0\xBD\xD0\xB4\xD0\xB8\xD1\x8F"},
        {"UK", "fr", "Royaume-Uni"},
        {"Iceland", "de", "Island"},
        // The same as ICU's English name: nothing of its own.
        {"Iceland", "en", ""},
        {"China", "de", ""},
        {"Iceland", "xx", ""},
        {"Iceland", "", ""},
        {"Atlantis", "de", ""},
    };
    for (const TNameCase& c : cases) {
        EXPECT_EQ(names.NameIn(c.Name, c.Language), c.Expected) << c.Name << " in " << c.Language;
    }
    icu::Locale::setDefault(before, status);
}

TEST(CountryNames, CatalogueFirstThenIcuOnlyWhereTheLanguageHasACatalogue) {
    GetTranslator().SetCatalogueLocation(platform::ProgramFolder(), "vistrel");
    const TNameCase cases[] = {
        {"Germany", "de", "Deutschland"},
        {"Iceland", "de", "Island"},
        {"Atlantis", "de", "Atlantis"},
        {"Tom & Jerry", "de", "Tom & Jerry"},
        // The catalogue's wording wins over ICU's ("Соединенные Штаты").
        {"United States", "ru", "\xD0\xA1\xD0\xA8\xD0\x90"},
        {"Iceland", "pt_br", "Isl\xC3\xA2ndia"},
        // English has no catalogue, and neither has Swedish, though ICU names both countries in
        // it: the interface and the names stay English.
        {"Iceland", "en", "Iceland"},
        {"Iceland", "sv", "Iceland"},
        {"Germany", "sv", "Germany"},
    };
    for (const TNameCase& c : cases) {
        UseLanguage(c.Language);
        EXPECT_EQ(TranslateCountryName(c.Name), c.Expected) << c.Name << " in " << c.Language;
    }
    ReleaseTranslator();
}

} // namespace
} // namespace vistrel
