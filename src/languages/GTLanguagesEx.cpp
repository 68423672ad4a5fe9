/*
 * Builds the table of system locales, either from ICU's available locales or from a given list. It
 * numbers them by position from 1 and indexes them by lower-cased "ll" and "ll_cc" codes.
 * LocaleIdOf uses that index. NameOfLocale turns an identifier back into an English display name,
 * asking ICU on first use and keeping the answer.
 */
#include "languages/GTLanguagesEx.h"
#include "core/TextCompare.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "languages/Gettext.h"

namespace vistrel {

namespace {


} // namespace

TLanguagesEx::TLanguagesEx() {
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    locales_.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const icu::Locale& locale = available[i];
        // Locales with an empty language, such as ICU's root locale, are left out in both
        // constructors, so every entry has a code.
        if (*locale.getLanguage() == '\0') {
            continue;
        }
        locales_.push_back({locale.getLanguage(), locale.getCountry(), locale.getName(), {}});
    }
    BuildCodeTable();
}

TLanguagesEx::TLanguagesEx(std::vector<TSystemLocale> locales) {
    for (TSystemLocale& locale : locales) {
        if (!locale.Language.empty()) {
            locales_.push_back(std::move(locale));
        }
    }
    BuildCodeTable();
}

void TLanguagesEx::BuildCodeTable() {
    for (std::size_t i = 0; i < locales_.size(); ++i) {
        // Identifiers are the index plus 1, which keeps 0 free to mean no locale.
        const int id = static_cast<int>(i) + 1;
        const TSystemLocale& locale = locales_[i];
        // The first locale enumerated keeps a code that several give.
        codes_.emplace(AsciiLowered(locale.Language), id);
        if (!locale.Country.empty()) {
            // A locale with a country gives two keys: "de_DE" registers "de" (if it is still free)
            // and "de_de".
            codes_.emplace(AsciiLowered(locale.Language + "_" + locale.Country), id);
        }
    }
}

int TLanguagesEx::LocaleIdOf(std::string_view code) const {
    auto found = codes_.find(AsciiLowered(code));
    return found == codes_.end() ? 0 : found->second;
}

std::string TLanguagesEx::NameOfLocale(int localeId) const {
    if (localeId < 1 || static_cast<std::size_t>(localeId) > locales_.size()) {
        // TRANSLATORS: name of a language in the language box when its code is not known
        return N_("<unknown>");
    }
    TSystemLocale& locale = locales_[static_cast<std::size_t>(localeId) - 1];
    // The name is filled in once per locale, and later calls return the kept name.
    if (locale.DisplayName.empty()) {
        icu::UnicodeString name;
        icu::Locale(locale.Identifier.c_str()).getDisplayName(icu::Locale::getEnglish(), name);
        name.toUTF8String(locale.DisplayName);
    }
    return locale.DisplayName;
}

} // namespace vistrel
