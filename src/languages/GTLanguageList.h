#pragma once

#include <string>
#include <vector>

#include "languages/GTLanguagesEx.h"

namespace vistrel {

// The interface languages offered to the user, as parallel lists: Names[i] is shown, Codes[i] is
// the language code handed to the language change. Names are translated in the "languages"
// domain into the language current when the list is built.
class TGTLanguageList {
public:
    // Catalogues are the files <catalogueFolder><programBaseName>CODE.mo. Nothing is built yet.
    TGTLanguageList(const TLanguagesEx& systemLanguages, std::string catalogueFolder,
                    std::string programBaseName);

    bool SearchCatalogues() const { return searchCatalogues_; }
    // True builds the list from the catalogues present, false gives the fixed list; a change
    // rebuilds the list.
    void SetSearchCatalogues(bool search);

    // Empties the lists and builds them again.
    void Refresh();
    void Add(std::string name, std::string code);

    const std::vector<std::string>& Names() const { return names_; }
    const std::vector<std::string>& Codes() const { return codes_; }

private:
    void AddFixedList();
    void AddCatalogues();
    void AddLocale(const std::string& code);

    const TLanguagesEx& systemLanguages_;
    std::string folder_;
    std::string baseName_;
    bool searchCatalogues_ = false;
    std::vector<std::string> names_;
    std::vector<std::string> codes_;
};

} // namespace vistrel
