/*
 * Keeps one program-wide TSettings behind a function-local pointer: GetSettings creates it on
 * first call, and the constructor sets the defaults and then reads TSettings.xml. DestroySettings
 * writes it back and frees it, and SettingsExist reports whether it is alive in between.
 * LoadObject and SaveObject serve any TPersistent by mapping it to "<DataFolder><ClassName>.xml",
 * reporting the access and handing the path to LoadObjectFile or SaveObjectFile.
 * PublishedProperties is the override that gives each setting's element name, declared default,
 * getter and setter.
 */
#include "core/Settings.h"

#include "core/FileAccessLog.h"
#include "core/ObjectStorage.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <memory>

namespace vistrel {

namespace {
constexpr const char* kDataFolderName = "Vistrel";

// A function-local static is initialised on its first use, so the pointer exists whenever any of
// the functions below first asks for it; it stays empty until GetSettings fills it.
std::unique_ptr<TSettings>& Instance() {
    static std::unique_ptr<TSettings> instance;
    return instance;
}

// DataFolder always ends in '/', so the path comes out as "<data>/Vistrel/TSettings.xml" for this
// class.
std::string ObjectFilePath(const TSettings& settings, const TPersistent& object) {
    return settings.DataFolder() + object.ClassName() + ".xml";
}
} // namespace

TSettings::TSettings() {
    // Defaults come first, so any element missing from the file, or left unread after an error,
    // keeps its default value.
    SetDefaults();
    LoadObject(*this);
}

const std::vector<TPublishedProperty>& TSettings::PublishedProperties() const {
    // Built once and shared by every instance; the entries appear in the same order as the file's
    // elements.
    static const std::vector<TPublishedProperty> properties = {
        BooleanProperty("CustomChannelsVisible", true, &TSettings::CustomChannelsVisible,
                        &TSettings::SetCustomChannelsVisible),
        BooleanProperty("FavoriteChannelsVisible", true, &TSettings::FavoriteChannelsVisible,
                        &TSettings::SetFavoriteChannelsVisible),
        BooleanProperty("SearchBoxVisible", true, &TSettings::SearchBoxVisible,
                        &TSettings::SetSearchBoxVisible),
        TextProperty("Language", &TSettings::Language, &TSettings::SetLanguage),
        // From here on each has a declared default and comes after the original four, so that
        // files without them read and are written as before.
        IntegerProperty("ChannelPanelWidth", 0, &TSettings::ChannelPanelWidth,
                        &TSettings::SetChannelPanelWidth),
        BooleanProperty("HideUnplayableChannels", false, &TSettings::HideUnplayableChannels,
                        &TSettings::SetHideUnplayableChannels),
        IntegerProperty("Volume", 100, &TSettings::Volume, &TSettings::SetVolume),
        BooleanProperty("Muted", false, &TSettings::Muted, &TSettings::SetMuted),
        IntegerProperty("WindowLeft", 0, &TSettings::WindowLeft, &TSettings::SetWindowLeft),
        IntegerProperty("WindowTop", 0, &TSettings::WindowTop, &TSettings::SetWindowTop),
        IntegerProperty("WindowWidth", 0, &TSettings::WindowWidth, &TSettings::SetWindowWidth),
        IntegerProperty("WindowHeight", 0, &TSettings::WindowHeight, &TSettings::SetWindowHeight),
        BooleanProperty("WindowMaximized", false, &TSettings::WindowMaximized,
                        &TSettings::SetWindowMaximized),
        BooleanProperty("PlayLastChannelAtStart", false, &TSettings::PlayLastChannelAtStart,
                        &TSettings::SetPlayLastChannelAtStart),
        TextProperty("LastChannelName", &TSettings::LastChannelName, &TSettings::SetLastChannelName),
        TextProperty("LastChannelLink", &TSettings::LastChannelLink, &TSettings::SetLastChannelLink),
        BooleanProperty("GuidePanelVisible", false, &TSettings::GuidePanelVisible,
                        &TSettings::SetGuidePanelVisible),
        IntegerProperty("GuidePanelArea", 0, &TSettings::GuidePanelArea, &TSettings::SetGuidePanelArea),
        IntegerProperty("GuidePanelSize", 0, &TSettings::GuidePanelSize, &TSettings::SetGuidePanelSize),
        BooleanProperty("ChannelLogosVisible", true, &TSettings::ChannelLogosVisible,
                        &TSettings::SetChannelLogosVisible),
    };
    return properties;
}

std::string TSettings::DataFolder() const {
    std::string folder = platform::ApplicationDataFolder();
    // An application-data folder of "/data" becomes "/data/Vistrel/", while an empty one becomes
    // "/Vistrel/".
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    folder += kDataFolderName;
    folder += '/';
    // Runs on every call, and so on every load and save, before the path is returned.
    platform::CreateFolders(folder);
    return folder;
}

void TSettings::SetDefaults() {
    customChannelsVisible_ = true;
    favoriteChannelsVisible_ = true;
    searchBoxVisible_ = true;
    language_ = "en";
    channelPanelWidth_ = 0;
    hideUnplayableChannels_ = false;
    volume_ = 100;
    muted_ = false;
    windowLeft_ = 0;
    windowTop_ = 0;
    windowWidth_ = 0;
    windowHeight_ = 0;
    windowMaximized_ = false;
    playLastChannelAtStart_ = false;
    lastChannelName_.clear();
    lastChannelLink_.clear();
    guidePanelVisible_ = false;
    guidePanelArea_ = 0;
    guidePanelSize_ = 0;
    channelLogosVisible_ = true;
}

void TSettings::LoadObject(TPersistent& object) const {
    std::string path = ObjectFilePath(*this, object);
    // This runs before the access is reported and the file is read.
    platform::RemoveLeftoverTemporaryFiles(path);
    ReportFileAccess(FileAccess::Read, path);
    LoadObjectFile(path, object);
}

bool TSettings::SaveObject(const TPersistent& object) const {
    std::string path = ObjectFilePath(*this, object);
    ReportFileAccess(FileAccess::Write, path);
    // The result of SaveObjectFile is passed on unchanged, so false means the file was not
    // written.
    return SaveObjectFile(path, object);
}

TSettings& GetSettings() {
    std::unique_ptr<TSettings>& instance = Instance();
    if (!instance) {
        // Also runs after DestroySettings, which gives a fresh object that reads the file again.
        instance = std::make_unique<TSettings>();
    }
    return *instance;
}

void DestroySettings() {
    std::unique_ptr<TSettings>& instance = Instance();
    if (!instance) {
        return;
    }
    // Nothing can be shown to the user this late; a settings file that cannot be written keeps
    // the previous run's settings.
    instance->SaveObject(*instance);
    // After this, SettingsExist returns false until GetSettings is called again.
    instance.reset();
}

bool SettingsExist() {
    // Unlike GetSettings, this never creates the settings, so callers can check without reading
    // the file.
    return Instance() != nullptr;
}

} // namespace vistrel
