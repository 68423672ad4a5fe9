#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class TCategory;
class TChannel;
class TIconImage;
struct TStreamHeaders;

// A group of the channel bar as the view hands it out: a number the view chose, which the
// presenter only passes back while the same fill runs.
class TChannelGroup {
public:
    TChannelGroup() = default;
    explicit TChannelGroup(std::size_t number) : number_(number) {}

    std::size_t Number() const { return number_; }
    bool operator==(const TChannelGroup&) const = default;

private:
    std::size_t number_ = 0;
};

// The channels a search found, in the order shown. The presenter and the view share them, so a
// keystroke copies no list of results.
using TSearchResults = std::shared_ptr<const std::vector<TChannel*>>;
// An entry's caption as the presenter makes it from the entry's channel; valid while the channel is.
using TEntryCaption = std::string_view (*)(const TChannel& channel);

// The main window as the channel presenter sees it. The order of the operations is part of the
// contract with the window.
class IChannelView {
public:
    virtual ~IChannelView() = default;

    // Appends a group whose image is a copy of the icon.
    virtual TChannelGroup AddIconGroup(const std::string& caption, const TIconImage& icon, bool expanded) = 0;
    // Appends a collapsed group without image.
    virtual TChannelGroup AddGroup(const std::string& caption) = 0;
    virtual void AddChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) = 0;
    // Says how many links a group just added is about to get, so that a view can make room for
    // them at once; a view may ignore it.
    virtual void ReserveChannelLinks(TChannelGroup /*group*/, int /*count*/) {}
    virtual void AddCustomChannelLink(const std::string& caption, TChannel& channel) = 0;
    virtual void Play(const std::string& link) = 0;
    // Plays a stream that must be asked for with these headers; the next Play goes without them.
    virtual void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) = 0;
    // Removes every group but My Channels and My Favorites, and every group image added since.
    virtual void ClearChannelGroups() = 0;
    // Returns when the user has closed the message.
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void AddFavoriteLink(const std::string& caption, TChannel& channel) = 0;
    virtual void Retranslate() = 0;
    // Appends a collapsed group without image that carries the category.
    virtual TChannelGroup AddCategoryGroup(const std::string& caption, TCategory& category) = 0;
    virtual void AddCategoryChannelLink(TChannelGroup group, const std::string& caption,
                                        TChannel& channel) = 0;
    // Appends a collapsed group without image for a group of an opened playlist; the source (file
    // or address) names the playlist for its group's context menu.
    virtual TChannelGroup AddPlaylistGroup(const std::string& caption, const std::string& playlistSource) = 0;
    // Appends an expanded group with the bar's standard entry image.
    virtual TChannelGroup AddSearchGroup(const std::string& caption) = 0;
    virtual std::string GetMediaSource() = 0;
    virtual void SetLanguage(const std::string& code) = 0;
    // Lays the window out right to left (Arabic, Hebrew...) or left to right; comes before the
    // Retranslate of a language change.
    virtual void SetRightToLeft(bool rightToLeft) = 0;
    virtual void SetGroupByCaption(bool byCountry) = 0;
    virtual void SetMediaSource(const std::string& text) = 0;
    // Returns when the user has closed the message.
    virtual void ShowCannotPlay() = 0;
    // An information box whose text the user can select and copy; returns when it is closed.
    virtual void ShowSelectableInformation(const std::string& text) = 0;
    // Shows a search's results: the same as ClearChannelGroups, AddSearchGroup(caption) and an
    // AddChannelLink for each channel in order, captioned by captionOf, but the view may caption an
    // entry only when it is drawn, and keep the results group (handing out no group) when it
    // already shows one. The channels must exist until the next fill or search.
    virtual void ShowSearchResults(const std::string& caption, TSearchResults channels,
                                   TEntryCaption captionOf) = 0;
};

} // namespace vistrel
