#include "core/ChannelList.h"

#include "core/ListIndex.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vistrel {

namespace {
constexpr std::size_t kLargestGrowth = 4096;
} // namespace

TChannelList::TChannelList(std::string name) : name_(std::move(name)) {}

TChannelList::~TChannelList() {
    for (TChannel* channel : channels_) {
        channel->~TChannel();
    }
}

TChannel& TChannelList::Items(int index) const {
    CheckListIndex(index, channels_.size(), "channel list \"" + name_ + "\"");
    return *channels_[static_cast<std::size_t>(index)];
}

TChannelList::Slot* TChannelList::FreeSlot() {
    if (!freeSlots_.empty()) {
        Slot* slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    if (usedInLastBlock_ == lastBlockSize_) {
        blocks_.push_back(std::make_unique<Slot[]>(nextBlockSize_));
        lastBlockSize_ = nextBlockSize_;
        usedInLastBlock_ = 0;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestGrowth);
    }
    return &blocks_.back()[usedInLastBlock_++];
}

TChannel& TChannelList::Add(std::string name, std::string link) {
    // The entry first, so that a failure to find storage leaves the list as it was.
    channels_.push_back(nullptr);
    Slot* slot = nullptr;
    try {
        slot = FreeSlot();
    } catch (...) {
        channels_.pop_back();
        throw;
    }
    TChannel* channel = new (&slot->channel) TChannel(std::move(name), std::move(link));
    channels_.back() = channel;
    return *channel;
}

bool TChannelList::Remove(const TChannel& channel) {
    auto entry = std::find(channels_.begin(), channels_.end(), &channel);
    if (entry == channels_.end()) {
        return false;
    }
    TChannel* removed = *entry;
    // The channel is the slot's only member, so its address is the slot's. Recorded first: if that
    // fails, nothing has changed.
    freeSlots_.push_back(reinterpret_cast<Slot*>(removed));
    channels_.erase(entry);
    removed->~TChannel();
    return true;
}

void TChannelList::Reserve(std::size_t count) {
    if (count <= channels_.size()) {
        return;
    }
    channels_.reserve(count);
    std::size_t room = freeSlots_.size() + (lastBlockSize_ - usedInLastBlock_);
    if (count - channels_.size() > room) {
        // The next block takes exactly what is still missing.
        nextBlockSize_ = std::max(nextBlockSize_, count - channels_.size() - room);
    }
}

} // namespace vistrel
