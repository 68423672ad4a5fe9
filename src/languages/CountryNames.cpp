/*
 * Maps English country names to ISO region codes, and those codes to their names in other
 * languages, from ICU's region data. The constructor reads ICU's English region tables once,
 * filling the folded-name index and the code-to-English table. RegionOf looks a name up in that
 * index, and NameIn asks ICU for the code's name in a language, caching one language's results
 * under a mutex. TranslateCountryName puts the gettext catalogue first and turns to one shared
 * TCountryNames only when the current language has a catalogue in use.
 */
#include "languages/CountryNames.h"
#include "core/TextCompare.h"

#include <unicode/udata.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>

#include "languages/Gettext.h"

namespace vistrel {

namespace {

// The key under which an English name is looked up.
std::string Folded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        char character = name[i];
        // The three bytes become one straight quote and are skipped (i += 2 plus the loop's step),
        // so both apostrophes fold to the same key. The "&" branch makes "Bosnia & Herzegovina"
        // and "Bosnia and Herzegovina" fold alike.
        if (name.compare(i, 3, "\xE2\x80\x99") == 0) { // the typographic apostrophe ICU writes
            folded.push_back('\'');
            i += 2;
        } else if (character == '&') {
            folded.append("and");
        } else {
            folded.push_back(AsciiLower(character));
        }
    }
    return folded;
}

bool IsRegionCode(const char* key) {
    // Only two capital letters pass, so the numeric region keys of the tables are skipped.
    return key != nullptr && key[0] >= 'A' && key[0] <= 'Z' && key[1] >= 'A' && key[1] <= 'Z' &&
           key[2] == '\0';
}

std::string Utf8(const UChar* text, int32_t length) {
    std::string utf8;
    icu::UnicodeString(text, length).toUTF8String(utf8);
    return utf8;
}

// Calls visit(code, name) for every country of one table of ICU's English region names.
template <typename Visit> void ForEachRegionName(UResourceBundle* names, const char* table, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* entries = ures_getByKey(names, table, nullptr, &status);
    if (U_FAILURE(status)) {
        // entries is closed on failure too.
        ures_close(entries);
        return;
    }
    while (ures_hasNext(entries)) {
        const char* key = nullptr;
        int32_t length = 0;
        UErrorCode entryStatus = U_ZERO_ERROR;
        const UChar* text = ures_getNextString(entries, &length, &key, &entryStatus);
        if (U_SUCCESS(entryStatus) && IsRegionCode(key)) {
            visit(std::string(key), Utf8(text, length));
        }
    }
    ures_close(entries);
}

// ICU's name of the region in the language; empty when ICU would fall back to the default
// locale, which is the user's and not the chosen language.
std::string RegionNameIn(const std::string& code, const std::string& language) {
    const std::string region = "_" + code;
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    // "_IS" has no language part, only a region, so ICU names the region itself in the display
    // language.
    int32_t length = uloc_getDisplayCountry(region.c_str(), language.c_str(), buffer, 256, &status);
    // The default-locale warning means ICU did not find the language and used the user's locale
    // instead, so that name would be in the wrong language.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > 256) {
        return {};
    }
    return Utf8(buffer, length);
}

} // namespace

TCountryNames::TCountryNames() {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* names = ures_open(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "region", "en", &status);
    if (U_FAILURE(status)) {
        ures_close(names);
        return;
    }
    // The full names first, so that a short or variant form never takes a full name's place.
    ForEachRegionName(names, "Countries", [this](const std::string& code, const std::string& name) {
        // Only the full names fill englishNames_, the names that NameIn compares against.
        englishNames_.emplace(code, name);
        regions_.emplace(Folded(name), code);
    });
    for (const char* table : {"Countries%short", "Countries%variant"}) {
        ForEachRegionName(names, table, [this](const std::string& code, const std::string& name) {
            // emplace keeps a key that already exists, so a short or variant form only adds
            // another folded key for a code.
            regions_.emplace(Folded(name), code);
        });
    }
    ures_close(names);
}

std::string TCountryNames::RegionOf(std::string_view englishName) const {
    // The query is folded the same way as the keys, so differences of A-Z case, apostrophe or "&"
    // vanish.
    auto found = regions_.find(Folded(englishName));
    return found == regions_.end() ? std::string() : found->second;
}

std::string TCountryNames::NameIn(std::string_view englishName, std::string_view language) {
    const std::string code = RegionOf(englishName);
    if (code.empty() || language.empty()) {
        return {};
    }
    std::lock_guard lock(mutex_);
    // Only one language is cached, so asking for another drops every name kept so far.
    if (language != language_) {
        language_ = std::string(language);
        names_.clear();
    }
    auto known = names_.find(code);
    if (known == names_.end()) {
        std::string name = RegionNameIn(code, language_);
        auto english = englishNames_.find(code);
        // A name equal to ICU's English one counts as no name of its own. It is cached as empty,
        // so ICU is not asked again for that code.
        if (english != englishNames_.end() && name == english->second) {
            name.clear();
        }
        known = names_.emplace(code, std::move(name)).first;
    }
    return known->second;
}

std::string TranslateCountryName(std::string_view name) {
    TTranslator::TLookup lookup = GetTranslator().LookUpInDomain(kDefaultDomain, name);
    if (lookup.Translation) {
        return std::move(*lookup.Translation);
    }
    // Without a catalogue in use, the English name is kept, matching the untranslated interface.
    if (lookup.CatalogueInUse) {
        // It is made on first need only and then shared by every call; NameIn's mutex guards its
        // cache.
        static TCountryNames countryNames;
        if (std::string icuName = countryNames.NameIn(name, CurrentLanguage()); !icuName.empty()) {
            return icuName;
        }
    }
    return std::string(name);
}

} // namespace vistrel
