/*
 * Chooses the starting language from LANG, without its encoding suffix, or else from ICU's default
 * locale, where Norwegian "no" is turned into "nb".
 */
#include "languages/StartLanguage.h"

#include <unicode/locid.h>

#include "platform/Folders.h"

namespace vistrel {

std::string StartLanguageFrom(std::string_view lang, std::string_view userLanguage,
                              std::string_view userCountry) {
    // "de_DE.UTF-8" gives "de_DE". An empty or unset LANG, or one such as ".UTF-8", leaves nothing
    // here, so the locale is used.
    std::string_view fromLang = lang.substr(0, lang.find('.'));
    if (!fromLang.empty()) {
        return std::string(fromLang);
    }
    std::string code(userLanguage == "no" ? std::string_view("nb") : userLanguage);
    if (!userCountry.empty()) {
        code += '_';
        code += userCountry;
    }
    return code;
}

std::string StartLanguageOfUser() {
    // ICU's default locale is the user's locale (LC_ALL, LC_MESSAGES), en_US_POSIX when unset.
    const icu::Locale& user = icu::Locale::getDefault();
    return StartLanguageFrom(platform::GetEnvironment("LANG"), user.getLanguage(), user.getCountry());
}

} // namespace vistrel
