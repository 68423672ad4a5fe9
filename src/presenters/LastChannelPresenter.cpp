#include "presenters/LastChannelPresenter.h"

#include "core/Settings.h"
#include "presenters/ChannelCaptions.h"

namespace vistrel {

void TLastChannelPresenter::ChannelPlayed(const std::string& name, const std::string& link) {
    settings_.SetLastChannelName(name);
    settings_.SetLastChannelLink(link);
}

void TLastChannelPresenter::WindowShown() {
    if (shown_) {
        return;
    }
    shown_ = true;
    if (!settings_.PlayLastChannelAtStart()) {
        return;
    }
    // A link of blanks, left by a hand-edited file, is nothing to play.
    if (TrimBlanksAndControls(settings_.LastChannelLink()).empty()) {
        return;
    }
    view_.PlayRememberedChannel(settings_.LastChannelName(), settings_.LastChannelLink());
}

} // namespace vistrel
