#pragma once

#include "core/Category.h"
#include "core/Channel.h"
#include "core/IconImage.h"
#include "core/Playlist.h"
#include "presenters/ChannelView.h"

#include <map>
#include <string>
#include <vector>

namespace vistrel::test {

// Records every call the presenter makes, in order, as readable lines; a group is named by the
// caption it was created with, and a channel entry keeps the channel object it carries.
class TFakeChannelView : public IChannelView {
public:
    // where is the caption of the group the entry went to, or a fixed list name. channel points at
    // the presenter's object and is not owned here.
    struct TEntry {
        std::string where;
        std::string caption;
        TChannel* channel;
    };

    // The icon's image count and the expanded state are written into the recorded line.
    TChannelGroup AddIconGroup(const std::string& caption, const TIconImage& icon, bool expanded) override {
        calls.push_back("AddIconGroup(" + caption + ", " + std::to_string(icon.Count()) + " image(s), " +
                        (expanded ? "expanded" : "collapsed") + ")");
        return NewGroup(caption);
    }
    TChannelGroup AddGroup(const std::string& caption) override {
        calls.push_back("AddGroup(" + caption + ")");
        return NewGroup(caption);
    }
    void AddChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) override {
        // A group number that was not handed out since the last clear makes groups.at throw
        // std::out_of_range.
        AddEntry(groups.at(group.Number()), caption, channel);
    }
    void ReserveChannelLinks(TChannelGroup group, int count) override {
        // Keyed by caption and added up, so two reservations for one caption give their sum.
        reservedLinks[groups.at(group.Number())] += count;
    }
    // Custom channels and favourites have no group number; they go under the fixed captions My
    // Channels and My Favorites.
    void AddCustomChannelLink(const std::string& caption, TChannel& channel) override {
        AddEntry("My Channels", caption, channel);
    }
    void Play(const std::string& link) override { calls.push_back("Play(" + link + ")"); }
    void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) override {
        calls.push_back("PlayWithHeaders(" + link + ", " + headers.userAgent + ", " + headers.referrer + ", " +
                        headers.origin + ")");
    }
    TChannelGroup AddPlaylistGroup(const std::string& caption, const std::string& playlistSource) override {
        calls.push_back("AddPlaylistGroup(" + caption + ", " + playlistSource + ")");
        return NewGroup(caption);
    }
    void ClearChannelGroups() override {
        calls.push_back("ClearChannelGroups");
        // Only the group captions are forgotten; entries, reservations and categories stay.
        // Numbers start again from 0, so a number from before the clear names a new group or
        // throws.
        groups.clear();
    }
    void ShowInformation(const std::string& text) override {
        calls.push_back("ShowInformation(" + text + ")");
    }
    void AddFavoriteLink(const std::string& caption, TChannel& channel) override {
        AddEntry("My Favorites", caption, channel);
    }
    void Retranslate() override { calls.push_back("Retranslate"); }
    TChannelGroup AddCategoryGroup(const std::string& caption, TCategory& category) override {
        calls.push_back("AddCategoryGroup(" + caption + ")");
        categories.push_back(&category);
        return NewGroup(caption);
    }
    void AddCategoryChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) override {
        AddEntry(groups.at(group.Number()), caption, channel);
    }
    TChannelGroup AddSearchGroup(const std::string& caption) override {
        calls.push_back("AddSearchGroup(" + caption + ")");
        return NewGroup(caption);
    }
    // Returns whatever the test or SetMediaSource stored; the call is not recorded.
    std::string GetMediaSource() override { return mediaSource; }
    void SetLanguage(const std::string& code) override { calls.push_back("SetLanguage(" + code + ")"); }
    void SetRightToLeft(bool rightToLeft) override {
        calls.push_back(rightToLeft ? "SetRightToLeft(true)" : "SetRightToLeft(false)");
    }
    void SetGroupByCaption(bool byCountry) override {
        calls.push_back(std::string("SetGroupByCaption(") + (byCountry ? "true" : "false") + ")");
    }
    void SetMediaSource(const std::string& text) override {
        mediaSource = text;
        calls.push_back("SetMediaSource(" + text + ")");
    }
    void ShowCannotPlay() override { calls.push_back("ShowCannotPlay"); }
    void ShowSelectableInformation(const std::string& text) override {
        calls.push_back("ShowSelectableInformation(" + text + ")");
    }
    // Recorded as the calls it stands for would be: one entry per result, captioned as the bar would.
    void ShowSearchResults(const std::string& caption, TSearchResults channels,
                           TEntryCaption captionOf) override {
        // Existing groups are cleared first. Each result then becomes an entry under the search
        // caption, captioned by captionOf, and the results object is kept afterwards so the test
        // can inspect what was handed over.
        calls.push_back("ShowSearchResults(" + caption + ")");
        groups.clear();
        for (TChannel* channel : *channels) {
            AddEntry(caption, std::string(captionOf(*channel)), *channel);
        }
        shownResults = std::move(channels);
    }

    // The calls since the last look, and forget them.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        // Swapping with an empty vector returns the records and leaves calls empty in one step.
        taken.swap(calls);
        return taken;
    }
    // The entries added since the last look, and forget them.
    std::vector<TEntry> TakeEntries() {
        std::vector<TEntry> taken;
        taken.swap(entries);
        return taken;
    }

    std::vector<std::string> calls;
    std::vector<TEntry> entries;
    std::vector<TCategory*> categories;
    // The links each group was said to get, by the group's caption.
    std::map<std::string, int> reservedLinks;
    std::string mediaSource;
    // The results handed over last.
    TSearchResults shownResults;

private:
    // A group's number is its index among the captions, so the first group after a clear is 0.
    TChannelGroup NewGroup(const std::string& caption) {
        groups.push_back(caption);
        return TChannelGroup(groups.size() - 1);
    }
    void AddEntry(const std::string& where, const std::string& caption, TChannel& channel) {
        // Each entry is also written into calls, so the order of entries among group calls can be
        // checked.
        calls.push_back("Entry(" + where + ": " + caption + ")");
        entries.push_back({where, caption, &channel});
    }

    // The captions of the groups handed out, by their number.
    std::vector<std::string> groups;
};

} // namespace vistrel::test
