/*
 * Fills the view's channel bar and reacts to the user's actions for the main window. The bar shows
 * the directory's countries or categories, then the opened playlists' groups, or the results of a
 * search. A search runs over a name index that is built on first use and dropped when the
 * playlists change. The fields searching_, searchText_, lastMatches_ and lastMatchPositions_
 * describe the search on screen, so that typing more letters only narrows the last results.
 * Initialize must run once after construction to hook the manager's callbacks, and the destructor
 * unhooks them. A playback failure is handled one way for a typed link and another way for a
 * chosen channel.
 */
#include "presenters/ChannelPresenter.h"

#include "core/ChannelManager.h"
#include "core/ChannelMarks.h"
#include "core/PlaylistLibrary.h"
#include "core/Settings.h"
#include "languages/CountryNames.h"
#include "languages/Gettext.h"
#include "languages/TextDirection.h"
#include "presenters/ChannelCaptions.h"
#include "presenters/ChannelMarkText.h"
#include "system/WebBrowser.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vistrel {

namespace {
// The category that always comes last when grouping by category; compared exactly.
constexpr std::string_view kOthersCategory = "Others";

// Only the first "%s" is replaced, and a format without one comes back unchanged: "Channel %s
// already in favorites." with "News" gives "Channel News already in favorites.".
std::string FormatWithName(const std::string& format, std::string_view name) {
    std::string text = format;
    if (size_t at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, name);
    }
    return text;
}

// A channel entry's caption: the channel's name, untranslated and unchanged.
std::string_view EntryCaption(const TChannel& channel) {
    // It has the TEntryCaption signature, so the view can caption search results lazily, each one
    // only when it is drawn.
    return channel.Name();
}

// The default clock behind Now, counting whole seconds of the system clock since its epoch.
std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Members are set up in declaration order: the directory is created (reading its files, and the
// settings with the first of the user's files) before the settings are asked for here.
TChannelPresenter::TChannelPresenter(IChannelView& view)
    : Now(&SystemNow), view_(view), manager_(GetChannelManager()), settings_(GetSettings()),
      openInBrowser_([](const std::string& link) { return OpenInBrowser(link); }), marks_(GetChannelMarks()) {
}

// ownMarks_ is declared before marks_, so the owned marks already exist when marks_ is bound to
// them.
TChannelPresenter::TChannelPresenter(IChannelView& view, TChannelManager& manager, TSettings& settings,
                                     TBrowserOpener openInBrowser)
    : Now(&SystemNow), view_(view), manager_(manager), settings_(settings),
      openInBrowser_(std::move(openInBrowser)), ownMarks_(std::make_unique<TChannelMarks>()),
      marks_(*ownMarks_) {}

// The marks are only borrowed here and must outlive the presenter; ownMarks_ stays empty.
TChannelPresenter::TChannelPresenter(IChannelView& view, TChannelManager& manager, TSettings& settings,
                                     TBrowserOpener openInBrowser, TChannelMarks& marks)
    : Now(&SystemNow), view_(view), manager_(manager), settings_(settings),
      openInBrowser_(std::move(openInBrowser)), marks_(marks) {}

// The callbacks that Initialize installed capture this, so they must be removed before the manager
// can call into a destroyed presenter.
TChannelPresenter::~TChannelPresenter() {
    manager_.OnChannelAdded = nullptr;
    manager_.OnCategoryAdded = nullptr;
}

// ChangeLanguage below also fills the country groups, so the bar is complete before the user's own
// channels and favourites are appended.
void TChannelPresenter::Initialize() {
    selectedChannel_ = nullptr;
    groupByCountry_ = true;
    view_.SetGroupByCaption(true);
    manager_.OnChannelAdded = [this](TChannelManager& sender, TChannel& channel) {
        ChannelAdded(sender, channel);
    };
    manager_.OnCategoryAdded = [this](TChannelManager& sender, TCategory& category) {
        CategoryAdded(sender, category);
    };
    ChangeLanguage(settings_.Language());
    FillCustomChannels();
    FillFavorites();
}

void TChannelPresenter::UsePlaylists(TPlaylistLibrary* library) {
    playlists_ = library;
    // The index may hold channels of the previous library, so it is emptied and rebuilt on the
    // next search; the shown bar stays as it is until the next fill.
    searchedChannels_.Clear();
    searchedChannelsKnown_ = false;
}

void TChannelPresenter::PlaylistsChanged() {
    // The last matches, and the channels searched, may name channels of a playlist that is gone.
    lastMatches_ = nullptr;
    // Assigning a fresh vector, rather than calling clear(), also gives back the old vector's
    // storage.
    lastMatchPositions_ = std::vector<std::uint32_t>();
    searchedChannels_.Clear();
    searchedChannelsKnown_ = false;
    // lastMatches_ is now null, so the repeated search cannot narrow and scans the whole index
    // again.
    if (searching_) {
        Search(searchText_);
    } else {
        FillChannelGroups();
    }
}

void TChannelPresenter::FillPlaylistGroups() {
    if (playlists_ == nullptr) {
        return;
    }
    // Playlist groups always come after the directory's groups, whichever grouping is in use.
    for (int index = 0; index < playlists_->Count(); ++index) {
        const TPlaylist& playlist = playlists_->Items(index);
        const std::string& source = playlists_->StoredOf(index).source;
        for (int groupIndex = 0; groupIndex < playlist.GroupCount(); ++groupIndex) {
            TChannelList& list = playlist.Groups(groupIndex);
            TChannelGroup group = view_.AddPlaylistGroup(GroupCaption(DoubleAmpersands(list.Name()), list.Count()), source);
            view_.ReserveChannelLinks(group, list.Count());
            for (int item = 0; item < list.Count(); ++item) {
                TChannel& channel = list.Items(item);
                view_.AddChannelLink(group, Caption(channel), channel);
            }
        }
    }
}

void TChannelPresenter::FillChannelGroups() {
    // Leaving search mode resets the search state, so a later Search cannot narrow from results
    // that are no longer shown.
    searching_ = false;
    searchText_.clear();
    lastMatches_ = nullptr;
    lastMatchPositions_ = std::vector<std::uint32_t>();
    if (groupByCountry_) {
        FillByCountry();
    } else {
        FillByCategory();
    }
}

// The returned reference is overwritten by the next call, so the view must copy the caption during
// the call that receives it.
const std::string& TChannelPresenter::Caption(const TChannel& channel) {
    caption_.assign(EntryCaption(channel));
    return caption_;
}

void TChannelPresenter::FillByCountry() {
    view_.ClearChannelGroups();
    for (int index = 0; index < manager_.CountryCount(); ++index) {
        TCountry& country = manager_.Countries(index);
        std::string caption =
            GroupCaption(DoubleAmpersands(TranslateCountryName(country.Name())), country.Count());
        // Flag bytes that make no icon leave the group without image.
        std::unique_ptr<TIconImage> icon = country.HasIcon() ? country.CreateIcon() : nullptr;
        TChannelGroup group = icon ? view_.AddIconGroup(caption, *icon, false) : view_.AddGroup(caption);
        view_.ReserveChannelLinks(group, country.Count());
        for (int item = 0; item < country.Count(); ++item) {
            TChannel& channel = country.Items(item);
            view_.AddChannelLink(group, Caption(channel), channel);
        }
    }
    FillPlaylistGroups();
}

void TChannelPresenter::FillByCategory() {
    view_.ClearChannelGroups();
    // The "Others" category is held back and filled after the loop, so it is last wherever the
    // manager lists it.
    TCategory* others = nullptr;
    for (int index = 0; index < manager_.CategoryCount(); ++index) {
        TCategory& category = manager_.Categories(index);
        if (category.Name() == kOthersCategory) {
            others = &category;
        } else {
            FillCategoryGroup(category);
        }
    }
    if (others != nullptr) {
        FillCategoryGroup(*others);
    }
    FillPlaylistGroups();
}

void TChannelPresenter::FillCategoryGroup(TCategory& category) {
    // The category name is translated and given its count; its links go through
    // AddCategoryChannelLink rather than AddChannelLink.
    TChannelGroup group =
        view_.AddCategoryGroup(GroupCaption(_(category.Name()), category.Count()), category);
    view_.ReserveChannelLinks(group, category.Count());
    for (int item = 0; item < category.Count(); ++item) {
        TChannel& channel = category.Items(item);
        view_.AddCategoryChannelLink(group, Caption(channel), channel);
    }
}

// ClearChannelGroups spares My Channels and My Favorites, so these links are added once at
// Initialize and later only by ChannelAdded, never on a refill.
void TChannelPresenter::FillCustomChannels() {
    for (int index = 0; index < manager_.CustomChannelCount(); ++index) {
        TChannel& channel = manager_.CustomChannels(index);
        view_.AddCustomChannelLink(Caption(channel), channel);
    }
}

void TChannelPresenter::FillFavorites() {
    for (int index = 0; index < manager_.FavoriteCount(); ++index) {
        TChannel& channel = manager_.Favorites(index);
        view_.AddFavoriteLink(Caption(channel), channel);
    }
}

// Switching the grouping also ends any search, because FillChannelGroups resets the search state.
void TChannelPresenter::ToggleGrouping() {
    groupByCountry_ = !groupByCountry_;
    view_.SetGroupByCaption(groupByCountry_);
    FillChannelGroups();
}

void TChannelPresenter::ClearSearch() {
    FillChannelGroups();
}

// Positions in the index follow this order: every country's channels, then each playlist's
// channels group by group, so search results come out in the same order.
const TChannelNameIndex& TChannelPresenter::SearchedChannels() {
    if (searchedChannelsKnown_) {
        return searchedChannels_;
    }
    for (int index = 0; index < manager_.CountryCount(); ++index) {
        TCountry& country = manager_.Countries(index);
        for (int item = 0; item < country.Count(); ++item) {
            searchedChannels_.Add(country.Items(item));
        }
    }
    if (playlists_ != nullptr) {
        for (int index = 0; index < playlists_->Count(); ++index) {
            const TPlaylist& playlist = playlists_->Items(index);
            // placed counts a playlist's channels over all its groups. If it equals EntryCount, no
            // entry repeats and the set is skipped. For example, three entries with one of them in
            // two groups gives 4 against 3, so the set is used.
            int placed = 0;
            for (int groupIndex = 0; groupIndex < playlist.GroupCount(); ++groupIndex) {
                placed += playlist.Groups(groupIndex).Count();
            }
            // An entry in several groups has a channel in each, all viewing the entry's one copy
            // of its texts: it is found once, where it comes first.
            const bool repeats = placed != playlist.EntryCount();
            std::unordered_set<const char*> seen;
            for (int groupIndex = 0; groupIndex < playlist.GroupCount(); ++groupIndex) {
                TChannelList& list = playlist.Groups(groupIndex);
                for (int item = 0; item < list.Count(); ++item) {
                    TChannel& channel = list.Items(item);
                    // Channels of one entry share their text, so the link's data pointer
                    // identifies the entry. Equal links from different entries have different
                    // pointers, and both are kept.
                    if (!repeats || seen.insert(channel.Link().data()).second) {
                        searchedChannels_.Add(channel);
                    }
                }
            }
        }
    }
    // Finish ends the adding; the index is used only after it.
    searchedChannels_.Finish();
    searchedChannelsKnown_ = true;
    return searchedChannels_;
}

// Builds the index now and discards the result, so the first keystroke does not pay for it.
void TChannelPresenter::PrepareSearch() {
    SearchedChannels();
}

void TChannelPresenter::Search(const std::string& text) {
    // Narrowing needs results on screen and an old text found anywhere in the new one. "ne" then
    // "new" narrows, and so does "ws" then "news". "new" then "ne" searches everything again.
    const bool narrowing = searching_ && lastMatches_ != nullptr && !searchText_.empty() &&
                           text.find(searchText_) != std::string::npos;
    searching_ = true;
    searchText_ = text;
    auto matches = std::make_shared<std::vector<TChannel*>>();
    // The empty text matches nothing, and neither does an empty name.
    if (text.empty()) {
        // Clearing the last matches makes the next non-empty search a full one.
        lastMatches_ = nullptr;
        lastMatchPositions_ = std::vector<std::uint32_t>();
        view_.ShowSearchResults(_("Search Results"), std::move(matches), &EntryCaption);
        return;
    }
    // Typing on only narrows: a name holding the longer text holds the shorter one too, so only
    // the last matches need a look, and they keep their order.
    const TChannelNameIndex& searched = SearchedChannels();
    std::vector<std::uint32_t> positions =
        narrowing ? searched.FindAmong(text, lastMatchPositions_) : searched.Find(text);
    // FindAmong returns an ordered subset of the given positions, so an equal size means exactly
    // the same channels in the same order.
    if (narrowing && positions.size() == lastMatchPositions_.size()) {
        // Nothing dropped out: the view is handed the very results it shows.
        view_.ShowSearchResults(_("Search Results"), lastMatches_, &EntryCaption);
        return;
    }
    matches->reserve(positions.size());
    for (const std::uint32_t position : positions) {
        matches->push_back(searched.Channel(position));
    }
    // The positions are kept beside the shared results so the next keystroke can narrow from them.
    lastMatchPositions_ = std::move(positions);
    lastMatches_ = matches;
    view_.ShowSearchResults(_("Search Results"), std::move(matches), &EntryCaption);
}

void TChannelPresenter::ChangeLanguage(const std::string& code) {
    view_.ClearChannelGroups();
    settings_.SetLanguage(code);
    // The window is cleared before the language changes, and SetRightToLeft comes before
    // Retranslate as the view requires. The final fill rebuilds the groups with the new
    // translations.
    UseLanguage(code);
    // The language in use, not the code: an empty code means the user's own.
    view_.SetRightToLeft(IsRightToLeftLanguage(CurrentLanguage()));
    view_.Retranslate();
    view_.SetLanguage(settings_.Language());
    FillChannelGroups();
}

void TChannelPresenter::AddSelectedToFavorites() {
    if (selectedChannel_ == nullptr) {
        view_.ShowInformation(_("Please select channel first."));
        return;
    }
    if (manager_.IsFavorite(*selectedChannel_)) {
        // TRANSLATORS: %s is the name of the channel.
        view_.ShowInformation(
            FormatWithName(_("Channel %s already in favorites."), selectedChannel_->Name()));
        return;
    }
    // The link is bound to the channel the manager returns for the favourite, not to the selected
    // channel.
    TChannel& favorite = manager_.AddFavorite(*selectedChannel_);
    view_.AddFavoriteLink(Caption(favorite), favorite);
}

void TChannelPresenter::RemoveCustomChannel(TChannel& channel) {
    // The selection is cleared before the manager removes the channel, because
    // AddSelectedToFavorites and MediaError dereference selectedChannel_ later.
    if (selectedChannel_ == &channel) {
        selectedChannel_ = nullptr;
    }
    manager_.RemoveCustomChannel(channel);
}

void TChannelPresenter::RemoveFavorite(TChannel& channel) {
    if (selectedChannel_ == &channel) {
        selectedChannel_ = nullptr;
    }
    manager_.RemoveFavorite(channel);
}

void TChannelPresenter::ChannelAdded(TChannelManager&, TChannel& channel) {
    // Called through the manager's OnChannelAdded hook, it appends the new channel to My Channels.
    view_.AddCustomChannelLink(Caption(channel), channel);
}

void TChannelPresenter::CategoryAdded(TChannelManager&, TCategory& category) {
    view_.AddCategoryGroup(category.Name(), category);
}

void TChannelPresenter::ChannelSelected(TChannel& channel) {
    playingTypedLink_ = false;
    selectedChannel_ = &channel;
    std::string link(channel.Link());
    // Remembered so that PlayStarted can clear this link's failure mark.
    playingLink_ = link;
    std::optional<TStreamHeaders> headers;
    if (playlists_ != nullptr) {
        if (std::optional<TPlaylistEntryInfo> info = playlists_->InfoOf(channel)) {
            headers = info->headers;
        } else {
            // A favourite keeps only the link of the playlist channel it was made from.
            headers = playlists_->HeadersForLink(channel.Link());
        }
    }
    // Without a library, or with empty headers, the plain Play is used.
    if (headers && !headers->Empty()) {
        view_.PlayWithHeaders(link, *headers);
    } else {
        view_.Play(link);
    }
    // The media box shows the channel's link once playback has been requested.
    view_.SetMediaSource(link);
}

void TChannelPresenter::PlayLink(const std::string& text) {
    std::string link = TrimBlanksAndControls(text);
    // Blank or control-only input does nothing and leaves the current selection and playback state
    // untouched.
    if (link.empty()) {
        return;
    }
    playingTypedLink_ = true;
    selectedChannel_ = nullptr;
    playingLink_ = link;
    // There is no SetMediaSource call here, so the box keeps the text as the user typed it, which
    // MediaError reads back.
    view_.Play(link);
}

void TChannelPresenter::MediaError(const std::string& reason) {
    if (playingTypedLink_) {
        // What the box holds now, as the user typed it.
        const std::string link = view_.GetMediaSource();
        // Only the no-browser outcome is reported. Every other outcome, or an empty opener, leaves
        // the failure silent.
        if (openInBrowser_ && openInBrowser_(link) == TBrowserStart::NoBrowser) {
            // The link stands on its own line, whatever the translation, for the user to copy.
            view_.ShowSelectableInformation(
                _("No web browser was found to open this link. You can copy it and open it yourself:") +
                std::string("\n\n") + link);
        }
    } else {
        // Marked before the message, which waits for the user.
        if (selectedChannel_ != nullptr) {
            // Marks are keyed by link, so every channel or favourite with the same link shows the
            // same mark. The mark records the reason and the time from Now.
            marks_.Set(std::string(selectedChannel_->Link()), TChannelMark{reason, Now()});
            marks_.Save();
        }
        view_.ShowCannotPlay();
    }
}

void TChannelPresenter::PlayStarted() {
    // Saving happens only when a mark was actually removed, so a normal start writes nothing.
    if (!playingLink_.empty() && marks_.Clear(playingLink_)) {
        marks_.Save();
    }
}

std::string TChannelPresenter::MarkText(const TChannel& channel) const {
    const TChannelMark* mark = marks_.Find(channel.Link());
    // A channel without a mark gives an empty string.
    return mark == nullptr ? std::string() : ChannelMarkText(*mark);
}

} // namespace vistrel
