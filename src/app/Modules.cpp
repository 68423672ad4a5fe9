#include "app/Modules.h"

#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "languages/LanguageStartup.h"
#include "system/FolderTable.h"
#include "ui/TranslationProblemBox.h"
#include "ui/WindowTranslator.h"

namespace vistrel {

TModules::~TModules() {
    ShutDown();
}

void TModules::StartUp() {
    if (started_) {
        return;
    }
    started_ = true;
    InitializeFolderTable();
    InstallLocalizationProblemBox();
    CreateSystemLanguages();
    CreateLanguageList();
    // English until the channel presenter applies the saved language.
    UseLanguage("en");
    RegisterTranslationExclusions();
}

void TModules::ShutDown() {
    if (!started_) {
        return;
    }
    started_ = false;
    ReleaseLanguageList();
    ReleaseSystemLanguages();
    FinalizeFolderTable();
    // The directory writes nothing when it goes; the settings go last, and going writes their file.
    DestroyChannelManager();
    DestroySettings();
}

} // namespace vistrel
