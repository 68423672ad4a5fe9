#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vistrel {

// Names of countries in other languages, from ICU's region names, for the country names of
// directory files that the catalogues do not know. Built once: the table of English names is
// read when the object is made, a language's names as they are first asked for.
class TCountryNames {
public:
    TCountryNames();

    // The ISO 3166 code of a country's English name ("Iceland" gives "IS"), the names ICU gives
    // as short or variant forms ("UK", "Czech Republic") included; the letter case of A-Z, a
    // typewriter apostrophe and "and" for "&" make no difference. Empty for a name of no country.
    std::string RegionOf(std::string_view englishName) const;

    // ICU's name of the country in the language ("de", "pt_br"): empty when the name is no country,
    // and also when ICU has no name of its own in that language (its name is the English one, or
    // ICU knows no such language).
    std::string NameIn(std::string_view englishName, std::string_view language);

private:
    // Folded English name to region code.
    std::unordered_map<std::string, std::string> regions_;
    // Region code to ICU's own English name.
    std::unordered_map<std::string, std::string> englishNames_;
    // The names of one language, kept until another language is asked for.
    std::string language_;
    std::unordered_map<std::string, std::string> names_;
    std::mutex mutex_;
};

// The name of a country as the channel bar shows it in the current language: the catalogue's
// translation; when the catalogue of the current language lacks it, ICU's name of that country
// in the language; otherwise the name unchanged (also when the language has no catalogue, so
// that the names stay English with the rest of the interface).
std::string TranslateCountryName(std::string_view name);

} // namespace vistrel
