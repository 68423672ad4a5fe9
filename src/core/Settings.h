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
    // Channels marked as not playing are left out of the channel bar; False, the declared default,
    // is not written.
    bool HideUnplayableChannels() const { return hideUnplayableChannels_; }
    void SetHideUnplayableChannels(bool value) { hideUnplayableChannels_ = value; }
    // The player's sound as the user left it: volume 0 to 100, and mute.
    int Volume() const { return volume_; }
    void SetVolume(int value) { volume_ = value; }
    bool Muted() const { return muted_; }
    void SetMuted(bool value) { muted_ = value; }
    // The main window's place and size when not maximised; a width of 0 (the declared default)
    // while none is remembered, and the window is then centred at its designed size.
    int WindowLeft() const { return windowLeft_; }
    void SetWindowLeft(int value) { windowLeft_ = value; }
    int WindowTop() const { return windowTop_; }
    void SetWindowTop(int value) { windowTop_ = value; }
    int WindowWidth() const { return windowWidth_; }
    void SetWindowWidth(int value) { windowWidth_ = value; }
    int WindowHeight() const { return windowHeight_; }
    void SetWindowHeight(int value) { windowHeight_ = value; }
    bool WindowMaximized() const { return windowMaximized_; }
    void SetWindowMaximized(bool value) { windowMaximized_ = value; }
    // The channel played last, by name and link, and whether it plays again at the next start.
    bool PlayLastChannelAtStart() const { return playLastChannelAtStart_; }
    void SetPlayLastChannelAtStart(bool value) { playLastChannelAtStart_ = value; }
    const std::string& LastChannelName() const { return lastChannelName_; }
    void SetLastChannelName(std::string value) { lastChannelName_ = std::move(value); }
    const std::string& LastChannelLink() const { return lastChannelLink_; }
    void SetLastChannelLink(std::string value) { lastChannelLink_ = std::move(value); }
    bool GuidePanelVisible() const { return guidePanelVisible_; }
    void SetGuidePanelVisible(bool value) { guidePanelVisible_ = value; }
    // Where the user docked the Guide panel (1 left, 2 right, 4 top, 8 bottom of the window) and its
    // height, or its width beside the window's middle; 0, the declared default, for the program's own.
    int GuidePanelArea() const { return guidePanelArea_; }
    void SetGuidePanelArea(int value) { guidePanelArea_ = value; }
    int GuidePanelSize() const { return guidePanelSize_; }
    void SetGuidePanelSize(int value) { guidePanelSize_ = value; }
    // Channel logos are shown and fetched; True, the declared default, is not written.
    bool ChannelLogosVisible() const { return channelLogosVisible_; }
    void SetChannelLogosVisible(bool value) { channelLogosVisible_ = value; }

    // The per-user data folder "<application data>/Vistrel/", created with every missing parent
    // first (the outcome is not tested). "/Vistrel/" when there is no application-data folder.
    std::string DataFolder() const;

    // The three visibility settings True, Language "en", no panel width of the user's, every
    // channel shown, full volume, no remembered window or channel.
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
    bool hideUnplayableChannels_ = false;
    int volume_ = 100;
    bool muted_ = false;
    int windowLeft_ = 0;
    int windowTop_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool windowMaximized_ = false;
    bool playLastChannelAtStart_ = false;
    std::string lastChannelName_;
    std::string lastChannelLink_;
    bool guidePanelVisible_ = false;
    int guidePanelArea_ = 0;
    int guidePanelSize_ = 0;
    bool channelLogosVisible_ = true;
};

// The program's settings, created on the first call (defaults, then the file).
TSettings& GetSettings();
// Writes the settings file, then frees the settings: the program's only write of TSettings.xml.
// Safe when the settings were never created.
void DestroySettings();
bool SettingsExist();

} // namespace vistrel
