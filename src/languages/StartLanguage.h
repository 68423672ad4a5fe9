#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// The language the translation layer starts with: the value of LANG up to its first '.', or,
// when that is empty, the user's locale as language_COUNTRY, with the language "no" read as "nb".
std::string StartLanguageFrom(std::string_view lang, std::string_view userLanguage,
                              std::string_view userCountry);

// The start language of this process, from LANG and the user's locale.
std::string StartLanguageOfUser();

} // namespace vistrel
