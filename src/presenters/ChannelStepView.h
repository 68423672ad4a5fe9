#pragma once

namespace vistrel {

// The channel bar as the channel step presenter sees it: the group the user watches from, its
// entries counted from 0.
class IChannelStepView {
public:
    virtual ~IChannelStepView() = default;

    // Entries of the current group; 0 when there is no current group.
    virtual int CurrentGroupEntryCount() = 0;
    // The current group's selected entry, -1 for none.
    virtual int CurrentGroupSelectedEntry() = 0;
    // Selects the entry of the current group where the user sees it, and plays it as a click would.
    virtual void PlayCurrentGroupEntry(int entry) = 0;
};

} // namespace vistrel
