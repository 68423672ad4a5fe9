#pragma once

#include "languages/GTLanguageList.h"
#include "languages/GTLanguagesEx.h"

// The process-wide locale table and language list. The program's entry makes them before any
// window exists, in this order, and releases them in the reverse order when it ends.

namespace vistrel {

// Builds the locale table SystemLanguages.
void CreateSystemLanguages();
// Builds LanguageList from the catalogues beside the program, with its names translated into the
// language current at that moment. Needs SystemLanguages.
void CreateLanguageList();

void ReleaseLanguageList();
void ReleaseSystemLanguages();

// Valid between their creation and their release; std::logic_error otherwise.
TLanguagesEx& SystemLanguages();
TGTLanguageList& LanguageList();

} // namespace vistrel
