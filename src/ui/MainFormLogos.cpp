#include "core/Channel.h"
#include "core/PlaylistLibrary.h"
#include "ui/LogoWindowPart.h"
#include "ui/MainForm.h"

#include <QMenu>

namespace vistrel {

void TMainForm::CreateLogos() {
    auto* viewMenu = findChild<QMenu*>("dxBarSubItem2");
    // Logos come from the playlists; channels of the directory have none.
    Logos = new TLogoWindowPart(*this, *viewMenu, *ChannelsBar, *gbPlayer, [this](const TChannel* channel) {
        if (playlistLibrary_ == nullptr) {
            return std::string();
        }
        const auto info = playlistLibrary_->InfoOf(*channel);
        return info ? std::string(info->logo) : std::string();
    });
}

} // namespace vistrel
