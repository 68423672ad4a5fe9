#pragma once

#include "presenters/ChannelStepView.h"

namespace vistrel {

// Zapping: the next or previous channel of the group the user watches from. Past the last entry
// comes the first again, and before the first the last, as on a remote control.
class TChannelStepPresenter {
public:
    explicit TChannelStepPresenter(IChannelStepView& view) : view_(view) {}

    void PlayNext();
    void PlayPrevious();

private:
    void Step(int direction);

    IChannelStepView& view_;
};

} // namespace vistrel
