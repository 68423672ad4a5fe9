/*
 * Brings the process-wide modules up in StartUp and down in ShutDown, with started_ making each
 * call do its work once per start. The main-thread queue is created first and handed to the
 * threads module and the synchronizer, and it outlives both.
 */
#include "app/Modules.h"

#include "core/ChannelManager.h"
#include "core/ChannelMarks.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "languages/LanguageStartup.h"
#include "services/UpdateService.h"
#include "system/FolderTable.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"
#include "ui/ApplicationErrorBox.h"
#include "ui/QtMainThreadQueue.h"
#include "ui/TranslationProblemBox.h"
#include "ui/WindowTranslator.h"

namespace vistrel {

TModules::TModules() = default;

TModules::~TModules() {
    // ShutDown returns at once when it already ran or StartUp never did, so calling it before
    // destruction is harmless.
    ShutDown();
}

void TModules::StartUp() {
    if (started_) {
        return;
    }
    started_ = true;
    InitializeFolderTable();
    mainThreadQueue_ = std::make_unique<TQtMainThreadQueue>();
    InstallApplicationErrorBox();
    StartThreadsModule(*mainThreadQueue_);
    StartSynchronizer(*mainThreadQueue_);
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
    StopSynchronizer();
    ReleaseUpdateService();
    StopThreadsModule();
    // The queue goes only after the synchronizer and the threads module it was handed to have
    // stopped.
    mainThreadQueue_.reset();
    FinalizeFolderTable();
    // The directory writes nothing when it goes; the settings go last, and going writes their file.
    DestroyChannelManager();
    DestroyChannelMarks();
    DestroySettings();
}

} // namespace vistrel
