#pragma once

#include "presenters/AddChannelView.h"

#include <string>

namespace vistrel {

class TChannelManager;

// Checks a channel the user typed and adds it to the user's own channels.
class TAddChannelPresenter {
public:
    explicit TAddChannelPresenter(IAddChannelView& view);
    TAddChannelPresenter(IAddChannelView& view, TChannelManager& manager);

    void Initialize() {}
    // Adds the name and link exactly as typed; a name or link that is empty once trimmed is
    // refused with a warning and the dialog stays open.
    void AddChannel(const std::string& name, const std::string& link);

private:
    IAddChannelView& view_;
    TChannelManager& manager_;
};

} // namespace vistrel
