/*
 * Checks the Add Channel dialog's fields before they reach the channel manager: trimming is used
 * only to test for emptiness, so the name and link are stored untrimmed, and only then does the
 * dialog close.
 */
#include "presenters/AddChannelPresenter.h"

#include "core/ChannelManager.h"
#include "languages/Gettext.h"
#include "presenters/ChannelCaptions.h"

namespace vistrel {

TAddChannelPresenter::TAddChannelPresenter(IAddChannelView& view)
    : TAddChannelPresenter(view, GetChannelManager()) {}

TAddChannelPresenter::TAddChannelPresenter(IAddChannelView& view, TChannelManager& manager)
    : view_(view), manager_(manager) {}

void TAddChannelPresenter::AddChannel(const std::string& name, const std::string& link) {
    if (TrimBlanksAndControls(name).empty()) {
        view_.ShowWarning(_("Channel name should not be empty."));
        return;
    }
    if (TrimBlanksAndControls(link).empty()) {
        // This one message is shown in English whatever the interface language.
        view_.ShowWarning("Channel link should not be empty.");
        return;
    }
    manager_.AddCustomChannel(name, link);
    // Closing only here keeps the dialog open after either warning, so the user can correct the
    // field.
    view_.Close();
}

} // namespace vistrel
