/*
 * Chooses channel logos: a playlist's own logo wins, and the guide's logo is used otherwise. The
 * logo part asks for them through a lookup. For a playing channel that uses a guide logo, the file
 * keeps its tvg id and name, so the logo can be found again when the guide's logos change.
 */
#include "core/Channel.h"
#include "core/PlaylistLibrary.h"
#include "ui/GuideWindowPart.h"
#include "ui/LogoWindowPart.h"
#include "ui/MainForm.h"

#include <QMenu>

namespace vistrel {

namespace {

// Gives an empty string when there is no library, when the channel is in no playlist, or when its
// info has no logo.
std::string PlaylistLogoOf(const TPlaylistLibrary* library, const TChannel& channel) {
    if (library == nullptr) {
        return {};
    }
    const auto info = library->InfoOf(channel);
    return info ? std::string(info->logo) : std::string();
}

} // namespace

void TMainForm::CreateLogos() {
    auto* viewMenu = findChild<QMenu*>("dxBarSubItem2");
    Logos = new TLogoWindowPart(*this, *viewMenu, *ChannelsBar, *gbPlayer, [this](const TChannel* channel) {
        return LogoOf(*channel);
    });
    connect(Guide, &TGuideWindowPart::LogosChanged, Logos, [this] {
        Logos->AddressesChanged();
        if (playingGuideLogoKey_) {
            Logos->ShowPlayingAddress(
                Guide->LogoOf(playingGuideLogoKey_->first, playingGuideLogoKey_->second));
        }
    });
}

std::string TMainForm::LogoOf(const TChannel& channel) const {
    std::string logo = PlaylistLogoOf(playlistLibrary_.get(), channel);
    return logo.empty() ? Guide->LogoOf(channel) : logo;
}

void TMainForm::ShowPlayingLogo(const TChannel* channel) {
    // The reset comes first, so a null channel or one with a playlist logo leaves no old key
    // behind.
    playingGuideLogoKey_.reset();
    if (channel != nullptr && PlaylistLogoOf(playlistLibrary_.get(), *channel).empty()) {
        playingGuideLogoKey_.emplace(Guide->TvgIdOf(*channel), std::string(channel->Name()));
    }
    Logos->ShowPlaying(channel);
}

} // namespace vistrel
