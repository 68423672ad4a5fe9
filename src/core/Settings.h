#pragma once

#include "core/Persistent.h"

#include <string>
#include <vector>

namespace vistrel {

// The user's settings, kept in TSettings.xml in the data folder. Creating the object sets the
// defaults and reads the file; the file is written only by DestroySettings, at the normal end of
// the program. Main thread only.
class TSettings : public TPersistent {
public:
    TSettings();

    // Published properties, in declaration order (the order of the file's elements).
    bool CustomChannelsVisible() const { return customChannelsVisible_; }
    void SetCustomChannelsVisible(bool value) { customChannelsVisible_ = value; }
    bool FavoriteChannelsVisible() const { return favoriteChannelsVisible_; }
    void SetFavoriteChannelsVisible(bool value) { favoriteChannelsVisible_ = value; }
    bool SearchBoxVisible() const { return searchBoxVisible_; }
    void SetSearchBoxVisible(bool value) { searchBoxVisible_ = value; }
    const std::string& Language() const { return language_; }
    void SetLanguage(std::string value) { language_ = std::move(value); }
    // The width the user dragged the main window's channel panel to; 0, the declared default, while
    // the panel follows its captions.
    int ChannelPanelWidth() const { return channelPanelWidth_; }
    void SetChannelPanelWidth(int value) { channelPanelWidth_ = value; }
    bool GuidePanelVisible() const { return guidePanelVisible_; }
    void SetGuidePanelVisible(bool value) { guidePanelVisible_ = value; }

    // The per-user data folder "<application data>/Vistrel/", created with every missing parent
    // first (the outcome is not tested). "/Vistrel/" when there is no application-data folder.
    std::string DataFolder() const;

    // The three visibility settings True, Language "en", no panel width of the user's.
    void SetDefaults();

    // Reads the object's properties from "<DataFolder><ClassName>.xml"; every error ends the reading
    // silently, keeping what was read before it.
    void LoadObject(TPersistent& object) const;
    // Writes the object's properties to "<DataFolder><ClassName>.xml", replacing the file
    // atomically; false, with the old file whole, when it cannot be written.
    bool SaveObject(const TPersistent& object) const;

    std::string ClassName() const override { return "TSettings"; }
    const std::vector<TPublishedProperty>& PublishedProperties() const override;

private:
    bool customChannelsVisible_ = true;
    bool favoriteChannelsVisible_ = true;
    std::string language_;
    bool searchBoxVisible_ = true;
    int channelPanelWidth_ = 0;
    bool guidePanelVisible_ = false;
};

// The program's settings, created on the first call (defaults, then the file).
TSettings& GetSettings();
// Writes the settings file, then frees the settings: the program's only write of TSettings.xml.
// Safe when the settings were never created.
void DestroySettings();
bool SettingsExist();

} // namespace vistrel
