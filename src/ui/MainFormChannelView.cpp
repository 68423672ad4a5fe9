// The main window's side of the channel presenter: how each request shows in the window.
#include "core/Channel.h"
#include "core/IconImage.h"
#include "languages/Gettext.h"
#include "ui/ChannelBar.h"
#include "ui/ContentSize.h"
#include "ui/GuideWindowPart.h"
#include "ui/ImageLists.h"
#include "ui/LayoutDirection.h"
#include "ui/LogoWindowPart.h"
#include "ui/MainForm.h"
#include "ui/PlayerCannotPlayBox.h"
#include "ui/PlayerWidget.h"
#include "ui/SelectableMessageBox.h"
#include "ui/ToolkitTexts.h"
#include "ui/WindowTranslator.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>

namespace vistrel {

namespace {
// Passes the string's own length, so Qt reads every byte of it as UTF-8 and does not stop at a
// zero byte.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

// The presenter knows a group only by its index in filledGroups_: the third group kept comes back
// as number 2. The methods below turn that number back into the bar's group with at(), so a number
// past the current list throws std::out_of_range.
TChannelGroup TMainForm::KeepGroup(TChannelBarGroup group) {
    filledGroups_.push_back(group);
    return TChannelGroup(filledGroups_.size() - 1);
}

// Every plain entry gets the Monitor image, and the bar holds the channel's address rather than a
// copy of it.
void TMainForm::AddEntry(TChannelBarGroup group, const std::string& caption, TChannel& channel) {
    ChannelsBar->AddEntry(group, caption, ChannelBarImage::Monitor, &channel);
}

void TMainForm::AddListedEntry(TChannelBarGroup group, const std::string& caption, TChannel& channel) {
    // The directory's and the playlists' channels stay until the next fill: an entry captioned by
    // the name reads it from the channel instead of keeping a copy of each.
    if (caption == channel.Name()) {
        // The caption must equal the name exactly; any other caption, even one differing only in
        // case, goes through AddEntry with its own text.
        ChannelsBar->AddNamedEntry(group, ChannelBarImage::Monitor, channel);
    } else {
        AddEntry(group, caption, channel);
    }
}

// When the icon's bytes give no usable picture, the group gets kNoImage instead of an empty
// picture in the bar's image list.
TChannelGroup TMainForm::AddIconGroup(const std::string& caption, const TIconImage& icon, bool expanded) {
    QIcon picture = IconFromImageBytes(icon.Bytes());
    int image = picture.isNull() ? TChannelBar::kNoImage : ChannelsBar->AddImage(picture);
    return KeepGroup(ChannelsBar->AddGroup(FromUtf8(caption), image, expanded));
}

// A plain group starts collapsed and without an image.
TChannelGroup TMainForm::AddGroup(const std::string& caption) {
    return KeepGroup(ChannelsBar->AddGroup(FromUtf8(caption), TChannelBar::kNoImage, false));
}

void TMainForm::AddChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) {
    AddListedEntry(filledGroups_.at(group.Number()), caption, channel);
}

void TMainForm::ReserveChannelLinks(TChannelGroup group, int count) {
    ChannelsBar->ReserveEntries(filledGroups_.at(group.Number()), count);
}

// Custom channels go to the fixed My Channels group, which is never in filledGroups_, so
// ClearChannelGroups leaves it alone.
void TMainForm::AddCustomChannelLink(const std::string& caption, TChannel& channel) {
    AddEntry(groupMyChannels, caption, channel);
}

// Without a player widget the link is dropped without any message.
void TMainForm::Play(const std::string& link) {
    if (Player != nullptr) {
        Player->Play(link);
    }
}

// Only groups from position 2 on are removed, and only images from FirstCountryFlag on. Both maps
// are emptied because every number and serial in them pointed at a removed group.
void TMainForm::ClearChannelGroups() {
    ChannelsBar->RemoveGroupsFrom(2);
    ChannelsBar->TruncateImages(ChannelBarImage::FirstCountryFlag);
    filledGroups_.clear();
    playlistGroups_.clear();
}

void TMainForm::ShowInformation(const std::string& text) {
    QMessageBox::information(this, QStringLiteral("Vistrel"), FromUtf8(text));
}

void TMainForm::AddFavoriteLink(const std::string& caption, TChannel& channel) {
    AddEntry(groupMyFavorites, caption, channel);
}

// The toolkit language is set first so that standard texts come out in the new language. The
// window's designed texts are redone next, then the captions that code sets, because
// RetranslateWindow does not rebuild those.
void TMainForm::Retranslate() {
    UseToolkitLanguage(CurrentLanguage());
    RetranslateWindow(this);
    SetFixedGroupCaptions();
    // Texts the window set itself are built again in the new language.
    SetGroupByCaption(groupedByCountry_);
    SetPlayerBoxCaption();
    if (Player != nullptr) {
        Player->Retranslate();
    }
    Guide->Retranslate();
    // Controls keep their designed sizes only where the new texts fit them.
    RefreshLayouts(*this);
}

// The category goes unused, so a category group is built the same way as in AddGroup.
TChannelGroup TMainForm::AddCategoryGroup(const std::string& caption, TCategory& /*category*/) {
    return KeepGroup(ChannelsBar->AddGroup(FromUtf8(caption), TChannelBar::kNoImage, false));
}

void TMainForm::AddCategoryChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) {
    AddListedEntry(filledGroups_.at(group.Number()), caption, channel);
}

// The search group opens expanded and carries the Monitor image.
TChannelGroup TMainForm::AddSearchGroup(const std::string& caption) {
    return KeepGroup(ChannelsBar->AddGroup(FromUtf8(caption), ChannelBarImage::Monitor, true));
}

void TMainForm::ShowSearchResults(const std::string& caption, TSearchResults channels,
                                  TEntryCaption captionOf) {
    const QString text = FromUtf8(caption);
    // The bar already shows a search and nothing else: the results group stays, and only its
    // entries change, which spares the bar building the whole group again on every key.
    if (ChannelsBar->GroupCount() == 3 && ChannelsBar->GroupPosition(searchResults_) == 2 &&
        ChannelsBar->Images().Count() == ChannelBarImage::FirstCountryFlag) {
        searchResults_ = ChannelsBar->ReplaceListEntries(searchResults_, std::move(channels), captionOf);
        // The caption is set only when it differs, so the bar does no caption work on keys that
        // leave it unchanged.
        if (ChannelsBar->GroupCaption(searchResults_) != text) {
            ChannelsBar->SetGroupCaption(searchResults_, text);
        }
        ChannelsBar->SetGroupExpanded(searchResults_, true);
        return;
    }
    // In any other state everything filled goes first. searchResults_ never enters filledGroups_,
    // so no TChannelGroup number leads to it.
    ClearChannelGroups();
    searchResults_ = ChannelsBar->AddListGroup(text, ChannelBarImage::Monitor, true, std::move(channels),
                                               ChannelBarImage::Monitor, captionOf);
}

std::string TMainForm::GetMediaSource() {
    // Returns the edit's text untrimmed, as UTF-8.
    return edtMediaSource->text().toStdString();
}

void TMainForm::SetLanguage(const std::string& code) {
    // Showing the language is no request to change it again.
    QSignalBlocker blocker(cmbLanguage);
    // An unknown code makes findData return -1, which leaves the combo with no selection.
    cmbLanguage->setCurrentIndex(cmbLanguage->findData(FromUtf8(code)));
}

void TMainForm::SetRightToLeft(bool rightToLeft) {
    // The layout direction is set before the panes are placed for it.
    UseRightToLeftLayout(rightToLeft);
    PlacePanes(rightToLeft);
}

void TMainForm::SetGroupByCaption(bool byCountry) {
    groupedByCountry_ = byCountry;
    // The caption names the grouping that the next click switches to.
    if (byCountry) {
        actGroupBy->setText(FromUtf8(_("Group Channels By: Category")));
        actGroupBy->setIcon(toolbarImages_.Icon(ToolbarImage::GroupByCategory));
    } else {
        actGroupBy->setText(FromUtf8(_("Group Channels By: Country")));
        actGroupBy->setIcon(toolbarImages_.Icon(ToolbarImage::GroupByCountry));
    }
}

void TMainForm::SetMediaSource(const std::string& text) {
    edtMediaSource->setText(FromUtf8(text));
}

void TMainForm::ShowCannotPlay() {
    // The player's last error goes into the box along with the fixed sentence.
    ShowCannotPlayBox(FromUtf8(_("Vistrel")), FromUtf8(_("Vistrel can not play this channel.")),
                      lastPlayerError_);
}

void TMainForm::ShowSelectableInformation(const std::string& text) {
    ShowSelectableMessageBox(this, FromUtf8(_("Vistrel")), FromUtf8(text));
}

// Retranslate calls this because both captions are set from code and not from the designed window.
void TMainForm::SetFixedGroupCaptions() {
    ChannelsBar->SetGroupCaption(groupMyChannels, FromUtf8(_("My Channels")));
    ChannelsBar->SetGroupCaption(groupMyFavorites, FromUtf8(_("My Favorites")));
}

void TMainForm::SetPlayerBoxCaption() {
    if (watchedChannel_.empty()) {
        gbPlayer->setTitle(FromUtf8(_("Now Watching:")));
    } else {
        // The channel's name is added after the translated prefix, so the name itself is never
        // translated.
        gbPlayer->setTitle(FromUtf8(_("Now Watching: ") + watchedChannel_));
    }
    // The logo part is told after the title changes, and only once it has been created.
    if (Logos != nullptr) {
        Logos->CaptionChanged();
    }
}

} // namespace vistrel
