#include "core/Settings.h"

#include "core/FileAccessLog.h"
#include "core/ObjectStorage.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <memory>

namespace vistrel {

namespace {
constexpr const char* kDataFolderName = "Vistrel";

std::unique_ptr<TSettings>& Instance() {
    static std::unique_ptr<TSettings> instance;
    return instance;
}

std::string ObjectFilePath(const TSettings& settings, const TPersistent& object) {
    return settings.DataFolder() + object.ClassName() + ".xml";
}
} // namespace

TSettings::TSettings() {
    SetDefaults();
    LoadObject(*this);
}

const std::vector<TPublishedProperty>& TSettings::PublishedProperties() const {
    static const std::vector<TPublishedProperty> properties = {
        BooleanProperty("CustomChannelsVisible", true, &TSettings::CustomChannelsVisible,
                        &TSettings::SetCustomChannelsVisible),
        BooleanProperty("FavoriteChannelsVisible", true, &TSettings::FavoriteChannelsVisible,
                        &TSettings::SetFavoriteChannelsVisible),
        BooleanProperty("SearchBoxVisible", true, &TSettings::SearchBoxVisible,
                        &TSettings::SetSearchBoxVisible),
        TextProperty("Language", &TSettings::Language, &TSettings::SetLanguage),
        // Last, with a declared default, so that files without it read and are written as before.
        IntegerProperty("ChannelPanelWidth", 0, &TSettings::ChannelPanelWidth,
                        &TSettings::SetChannelPanelWidth),
        BooleanProperty("GuidePanelVisible", false, &TSettings::GuidePanelVisible,
                        &TSettings::SetGuidePanelVisible),
    };
    return properties;
}

std::string TSettings::DataFolder() const {
    std::string folder = platform::ApplicationDataFolder();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    folder += kDataFolderName;
    folder += '/';
    platform::CreateFolders(folder);
    return folder;
}

void TSettings::SetDefaults() {
    customChannelsVisible_ = true;
    favoriteChannelsVisible_ = true;
    searchBoxVisible_ = true;
    language_ = "en";
    channelPanelWidth_ = 0;
    guidePanelVisible_ = false;
}

void TSettings::LoadObject(TPersistent& object) const {
    std::string path = ObjectFilePath(*this, object);
    platform::RemoveLeftoverTemporaryFiles(path);
    ReportFileAccess(FileAccess::Read, path);
    LoadObjectFile(path, object);
}

bool TSettings::SaveObject(const TPersistent& object) const {
    std::string path = ObjectFilePath(*this, object);
    ReportFileAccess(FileAccess::Write, path);
    return SaveObjectFile(path, object);
}

TSettings& GetSettings() {
    std::unique_ptr<TSettings>& instance = Instance();
    if (!instance) {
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
    instance.reset();
}

bool SettingsExist() {
    return Instance() != nullptr;
}

} // namespace vistrel
