#include "presenters/ChannelStepPresenter.h"

namespace vistrel {

void TChannelStepPresenter::PlayNext() {
    Step(1);
}

void TChannelStepPresenter::PlayPrevious() {
    Step(-1);
}

void TChannelStepPresenter::Step(int direction) {
    const int count = view_.CurrentGroupEntryCount();
    if (count <= 0) {
        return;
    }
    const int selected = view_.CurrentGroupSelectedEntry();
    int entry = 0;
    if (selected < 0 || selected >= count) {
        // Nothing chosen yet: forward starts at the top, backward at the bottom.
        entry = direction > 0 ? 0 : count - 1;
    } else {
        entry = (selected + direction + count) % count;
    }
    view_.PlayCurrentGroupEntry(entry);
}

} // namespace vistrel
