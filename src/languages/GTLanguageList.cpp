/*
 * Builds the list of interface languages offered to the user, either from a fixed table or from
 * the catalogue files in the catalogue folder. Refresh empties the two parallel lists and refills
 * them only through Add, so Names and Codes keep the same length and order. Names are translated
 * in the languages domain at build time, so they follow the language current then.
 */
#include "languages/GTLanguageList.h"
#include "core/TextCompare.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "languages/Gettext.h"

namespace vistrel {

namespace {

struct TFixedLanguage {
    const char* Name;
    const char* Code;
};

// The names are only marked here; AddFixedList translates them each time the list is built.
constexpr TFixedLanguage kFixedLanguages[] = {
    {N_("Danish"), "da"},  {N_("German"), "de"},  {N_("English"), "en"}, {N_("Spanish"), "es"},
    {N_("French"), "fr"},  {N_("Italian"), "it"}, {N_("Dutch"), "nl"},   {N_("Norwegian"), "no"},
    {N_("Russian"), "ru"}, {N_("Swedish"), "sv"},
};


bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // The tail of text that is as long as suffix is compared, so "vistrelDE.MO" ends with ".mo".
    return text.size() >= suffix.size() &&
           StartsWithAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

TGTLanguageList::TGTLanguageList(const TLanguagesEx& systemLanguages, std::string catalogueFolder,
                                 std::string programBaseName)
    : systemLanguages_(systemLanguages), folder_(std::move(catalogueFolder)),
      baseName_(std::move(programBaseName)) {}

void TGTLanguageList::SetSearchCatalogues(bool search) {
    // Setting the value it already has rebuilds nothing. The list starts unset, so after
    // construction only a change to true builds anything.
    if (search != searchCatalogues_) {
        searchCatalogues_ = search;
        Refresh();
    }
}

void TGTLanguageList::Refresh() {
    names_.clear();
    codes_.clear();
    if (searchCatalogues_) {
        AddCatalogues();
    } else {
        AddFixedList();
    }
}

void TGTLanguageList::Add(std::string name, std::string code) {
    names_.push_back(std::move(name));
    codes_.push_back(std::move(code));
}

void TGTLanguageList::AddFixedList() {
    for (const TFixedLanguage& language : kFixedLanguages) {
        Add(TranslateInDomain(kLanguagesDomain, language.Name), language.Code);
    }
}

void TGTLanguageList::AddCatalogues() {
    namespace fs = std::filesystem;
    // Catalogue names are matched without regard to letter case; the code is kept in lower case.
    constexpr std::string_view kExtension = ".mo";
    std::vector<std::string> found;
    std::error_code error;
    // Any error reading the folder quietly ends the search with what was found so far. Folders the
    // program may not read are skipped.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as a file and goes on to the name check.
        if (it->is_directory(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (name.size() < baseName_.size() + kExtension.size() || !StartsWithAsciiNoCase(name, baseName_) ||
            !EndsWithIgnoringCase(name, kExtension)) {
            continue;
        }
        // The code is what lies between the base name and the extension, so "vistrelDE.mo" with
        // base "vistrel" gives "de". "vistrelde.mo" gives the same code and is listed only once.
        std::string code = name.substr(baseName_.size(), name.size() - baseName_.size() - kExtension.size());
        std::transform(code.begin(), code.end(), code.begin(), AsciiLower);
        if (std::find(found.begin(), found.end(), code) == found.end()) {
            found.push_back(std::move(code));
        }
    }
    for (const std::string& code : found) {
        AddLocale(code);
    }
    // English is offered even without a catalogue, after the languages found.
    if (std::find(found.begin(), found.end(), "en") == found.end()) {
        AddLocale("en");
    }
}

void TGTLanguageList::AddLocale(const std::string& code) {
    // The code becomes a locale identifier, then ICU's English name, then that name's translation
    // in the languages domain. A code the table lacks shows the translation of "<unknown>".
    Add(TranslateInDomain(kLanguagesDomain, systemLanguages_.NameOfLocale(systemLanguages_.LocaleIdOf(code))),
        code);
}

} // namespace vistrel
