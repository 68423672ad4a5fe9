/*
 * Owns the process-wide locale table and language list. The create functions replace them and the
 * release functions destroy them; the accessors throw std::logic_error while one is missing.
 */
#include "languages/LanguageStartup.h"

#include <memory>
#include <stdexcept>

#include "languages/Gettext.h"

namespace vistrel {

namespace {
std::unique_ptr<TLanguagesEx> systemLanguages;
std::unique_ptr<TGTLanguageList> languageList;
} // namespace

void CreateSystemLanguages() {
    systemLanguages = std::make_unique<TLanguagesEx>();
}

void CreateLanguageList() {
    TTranslator& translator = GetTranslator();
    // SystemLanguages() throws when the table was not made first, and the list keeps a reference
    // to that table.
    languageList = std::make_unique<TGTLanguageList>(SystemLanguages(), translator.CatalogueFolder(),
                                                     translator.ProgramBaseName());
    // The list starts with searching off, so this change is what builds it, with names in the
    // language current at this moment.
    languageList->SetSearchCatalogues(true);
}

void ReleaseLanguageList() {
    languageList.reset();
}

void ReleaseSystemLanguages() {
    // The list refers to the table.
    languageList.reset();
    systemLanguages.reset();
}

TLanguagesEx& SystemLanguages() {
    if (!systemLanguages) {
        throw std::logic_error("the locale table does not exist");
    }
    return *systemLanguages;
}

TGTLanguageList& LanguageList() {
    if (!languageList) {
        throw std::logic_error("the language list does not exist");
    }
    return *languageList;
}

} // namespace vistrel
