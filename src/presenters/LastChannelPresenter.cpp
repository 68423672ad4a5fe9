/*
 * Holds a chosen channel as pending until playback starts, and only then writes its name and link
 * to the settings. A typed link that is not blank forgets the pending choice. WindowShown acts
 * only on its first call.
 */
#include "presenters/LastChannelPresenter.h"

#include "core/Settings.h"
#include "presenters/ChannelCaptions.h"

namespace vistrel {

void TLastChannelPresenter::ChannelChosen(const std::string& name, const std::string& link) {
    chosen_ = true;
    chosenName_ = name;
    chosenLink_ = link;
}

void TLastChannelPresenter::LinkTyped(const std::string& text) {
    if (!TrimBlanksAndControls(text).empty()) {
        chosen_ = false;
    }
}

void TLastChannelPresenter::PlayStarted() {
    if (!chosen_) {
        return;
    }
    // Cleared so that a second start of the same play writes nothing again.
    chosen_ = false;
    settings_.SetLastChannelName(chosenName_);
    settings_.SetLastChannelLink(chosenLink_);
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
