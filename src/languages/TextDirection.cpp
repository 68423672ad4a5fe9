/*
 * Asks ICU whether a language code is written right to left; empty and bogus codes are not.
 */
#include "languages/TextDirection.h"

#include <string>

#include <unicode/locid.h>

namespace vistrel {

bool IsRightToLeftLanguage(std::string_view code) {
    if (code.empty()) {
        return false;
    }
    const icu::Locale locale(std::string(code).c_str());
    return !locale.isBogus() && locale.isRightToLeft();
}

} // namespace vistrel
