#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// One locale the system supports, as the locale table reads it.
struct TSystemLocale {
    std::string Language;    // ISO 639 code, "de"
    std::string Country;     // ISO 3166 code, "DE"; empty for a locale of the language alone
    std::string Identifier;  // the locale's own name, "de_DE"
    std::string DisplayName; // English name, "German (Germany)"; empty means: ask ICU when needed
};

// The table of the locales the system supports, which gives a language code its display name.
// A locale identifier is the locale's position in the order the locales were enumerated, counted
// from 1; 0 names no locale. With the same ICU data the identifiers stay the same from run to run.
// Used on the main thread only.
class TLanguagesEx {
public:
    // Every locale ICU makes available.
    TLanguagesEx();
    explicit TLanguagesEx(std::vector<TSystemLocale> locales);

    // The locale identifier of a code "ll" or "ll_CC", letter case ignored; 0 when unknown.
    int LocaleIdOf(std::string_view code) const;
    // The display name of a locale; "<unknown>" for an identifier not in the table (0 included).
    std::string NameOfLocale(int localeId) const;

    std::size_t Count() const { return locales_.size(); }

private:
    void BuildCodeTable();

    // Display names are asked of ICU only for the few locales shown, and kept.
    mutable std::vector<TSystemLocale> locales_;
    std::map<std::string, int, std::less<>> codes_;
};

} // namespace vistrel
