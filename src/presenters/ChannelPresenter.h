#pragma once

#include "presenters/ChannelNameIndex.h"
#include "presenters/ChannelView.h"
#include "system/WebBrowser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class TCategory;
class TChannel;
class TChannelManager;
class TChannelMarks;
class TPlaylistLibrary;
class TSettings;

// The logic behind the main window: what the channel bar shows (countries or categories with
// their counts, search results, the user's channels and favourites), playing, favourites, the
// interface language, and what happens when the player cannot play.
class TChannelPresenter {
public:
    // Opens the link in the default web browser and tells what became of it.
    using TBrowserOpener = std::function<TBrowserStart(const std::string& link)>;

    // Uses the program's directory (creating it, which reads the directory files), its settings,
    // its marks of channels that do not play and the desktop's default browser.
    explicit TChannelPresenter(IChannelView& view);
    // Keeps the marks in memory only.
    TChannelPresenter(IChannelView& view, TChannelManager& manager, TSettings& settings,
                      TBrowserOpener openInBrowser);
    TChannelPresenter(IChannelView& view, TChannelManager& manager, TSettings& settings,
                      TBrowserOpener openInBrowser, TChannelMarks& marks);
    ~TChannelPresenter();
    TChannelPresenter(const TChannelPresenter&) = delete;
    TChannelPresenter& operator=(const TChannelPresenter&) = delete;

    // The opened playlists, whose groups follow the directory's and whose channels are searched
    // too; nullptr for none. The next fill shows them.
    void UsePlaylists(TPlaylistLibrary* library);
    // The library's playlists changed: the bar shows them anew, or the search is run again.
    void PlaylistsChanged();

    void Initialize();
    void ToggleGrouping();
    void AddSelectedToFavorites();
    void RemoveCustomChannel(TChannel& channel);
    void RemoveFavorite(TChannel& channel);
    void Search(const std::string& text);
    void ClearSearch();
    // Gathers what a search looks at ahead of the first one, which then takes no longer than the
    // others: for a quiet moment after the window is shown.
    void PrepareSearch();
    void ChangeLanguage(const std::string& code);
    void ChannelSelected(TChannel& channel);
    void PlayLink(const std::string& text);
    // The player cannot play what it was given; reason is its own account, untranslated.
    void MediaError(const std::string& reason = {});
    // The first picture of what was given last is on the screen.
    void PlayStarted();
    void ChannelAdded(TChannelManager& manager, TChannel& channel);
    void CategoryAdded(TChannelManager& manager, TCategory& category);

    bool GroupByCountry() const { return groupByCountry_; }
    const TChannel* SelectedChannel() const { return selectedChannel_; }
    bool PlayingTypedLink() const { return playingTypedLink_; }
    // Why the channel's address did not play and when, in the interface language; empty when it
    // has no mark.
    std::string MarkText(const TChannel& channel) const;
    TChannelMarks& Marks() { return marks_; }

    // Seconds since 1970 for the marks' times; the system clock unless a test sets another.
    std::function<std::int64_t()> Now;

private:
    void FillChannelGroups();
    void FillByCountry();
    void FillByCategory();
    void FillCategoryGroup(TCategory& category);
    void FillCustomChannels();
    void FillFavorites();
    void FillPlaylistGroups();

    IChannelView& view_;
    TChannelManager& manager_;
    TSettings& settings_;
    TBrowserOpener openInBrowser_;
    std::unique_ptr<TChannelMarks> ownMarks_;
    TChannelMarks& marks_;
    // The address given to the player last; its mark goes when it plays.
    std::string playingLink_;
    TPlaylistLibrary* playlists_ = nullptr;
    // The text of the search the bar shows; empty while it shows the groups.
    std::string searchText_;
    bool searching_ = false;
    // The channels the shown search matched, in the order shown, while they are known to exist;
    // null otherwise.
    TSearchResults lastMatches_;
    // Where the shown search's matches are among the searched channels, in the order shown.
    std::vector<std::uint32_t> lastMatchPositions_;
    // Every channel a search looks at, in the order of its results (the countries', then the
    // playlists'), gathered once instead of on every keystroke; empty until a search needs it.
    const TChannelNameIndex& SearchedChannels();
    TChannelNameIndex searchedChannels_;
    bool searchedChannelsKnown_ = false;
    // Cleared when the channel it names is removed, so a released channel is never touched.
    TChannel* selectedChannel_ = nullptr;
    // A channel's name as the view takes it, in one buffer used again for every entry of a fill
    // instead of a new string each.
    const std::string& Caption(const TChannel& channel);
    std::string caption_;
    bool groupByCountry_ = true;
    bool playingTypedLink_ = false;
};

} // namespace vistrel
