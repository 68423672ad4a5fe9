#pragma once

#include "core/Channel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// A named, ordered list that owns its channels: removing a channel or destroying the list destroys
// the channels. Callers borrow the channels; a channel keeps its address until it is removed.
class TChannelList {
public:
    explicit TChannelList(std::string name);
    ~TChannelList();
    TChannelList(const TChannelList&) = delete;
    TChannelList& operator=(const TChannelList&) = delete;

    const std::string& Name() const { return name_; }
    int Count() const { return static_cast<int>(channels_.size()); }

    // Throws std::out_of_range when the index is outside 0 to Count() - 1.
    TChannel& Items(int index) const;

    TChannel& Add(std::string name, std::string link);

    // Removes and destroys the first entry that is this very object; false when it is not listed.
    bool Remove(const TChannel& channel);

    // Makes room for `count` channels in all, so that loading a large group allocates once.
    void Reserve(std::size_t count);

private:
    // Storage for one channel, constructed and destroyed by the list itself.
    union Slot {
        Slot() {}
        ~Slot() {}
        TChannel channel;
    };

    Slot* FreeSlot();

    std::string name_;
    std::vector<TChannel*> channels_;
    // Directories hold hundreds of thousands of channels: they live in blocks instead of one heap
    // allocation each, and the slot of a removed channel is used again by the next one added.
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t usedInLastBlock_ = 0;
    std::size_t lastBlockSize_ = 0;
    std::size_t nextBlockSize_ = 4;
    std::vector<Slot*> freeSlots_;
};

} // namespace vistrel
