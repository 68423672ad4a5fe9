#pragma once

#include <string>
#include <string_view>

#include "languages/Translator.h"

// The translation lookups every layer above this one uses. `_("text")` is what xgettext extracts
// into po/vistrel.pot, NGettext("one", "many", n) a text with plural forms; N_ marks a text that
// is translated later, where it is shown.

namespace vistrel {

inline constexpr std::string_view kDefaultDomain = "default";
// The language names of the language list are looked up here; the same catalogue file serves it.
inline constexpr std::string_view kLanguagesDomain = "languages";

// The text in the current language (UTF-8), or the text itself when there is no translation.
std::string _(std::string_view text);
// The same in a named domain.
std::string TranslateInDomain(std::string_view domain, std::string_view text);

// The form of a text with a count that the current language's plural rule chooses for n. The
// caller puts the number into the text; n only chooses the form.
std::string NGettext(std::string_view singular, std::string_view plural, unsigned long n);

// Marks a text for the catalogues without translating it.
constexpr const char* N_(const char* text) {
    return text;
}

// Makes code the current language of every domain; empty means the language of LANG or the
// user's locale.
void UseLanguage(std::string_view code);
std::string CurrentLanguage();

// The process-wide translation runtime, made on first use: catalogues beside the program, named
// after its file, the start language from LANG or the user's locale.
TTranslator& GetTranslator();
// Ends it; the next use makes a new one.
void ReleaseTranslator();

} // namespace vistrel
