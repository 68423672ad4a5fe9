#include "core/ChannelList.h"

#include "core/BulkStore.h"
#include "core/ListIndex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vistrel {

namespace {
constexpr std::size_t kLargestGrowth = 4096;
constexpr std::size_t kFirstCapacity = 32;
constexpr std::size_t kLargestTextBlock = 256 * 1024;
} // namespace

TChannelList::TChannelList(std::string name) : name_(std::move(name)) {}

TChannelList::~TChannelList() {
    for (TChannel* channel : channels_) {
        channel->~TChannel();
    }
}

TChannel& TChannelList::Items(int index) const {
    CheckListIndex(index, channels_.size(), "channel list", name_);
    return *channels_[static_cast<std::size_t>(index)];
}

TChannelList::Slot* TChannelList::FreeSlot() {
    if (!freeSlots_.empty()) {
        Slot* slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    if (store_) {
        return reinterpret_cast<Slot*>(store_->Take(sizeof(Slot), alignof(Slot)));
    }
    if (usedInLastBlock_ == lastBlockSize_) {
        blocks_.push_back(std::make_unique<Slot[]>(nextBlockSize_));
        lastBlockSize_ = nextBlockSize_;
        usedInLastBlock_ = 0;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestGrowth);
    }
    return &blocks_.back()[usedInLastBlock_++];
}

TChannel& TChannelList::Place(bool ownText, std::string_view name, std::string_view link) {
    // The entry first, so that a failure to find storage leaves the list as it was. Lists start
    // with room for a few dozen, which saves most reallocations of a loaded group.
    if (channels_.capacity() == 0) {
        channels_.reserve(kFirstCapacity);
    }
    channels_.push_back(nullptr);
    Slot* slot = nullptr;
    try {
        slot = FreeSlot();
    } catch (...) {
        channels_.pop_back();
        throw;
    }
    TChannel* placed = nullptr;
    try {
        placed = new (&slot->channel)
            TChannel(ownText ? TChannel(name, link) : TChannel(TChannel::TBorrowedText{}, name, link));
    } catch (...) {
        channels_.pop_back();
        freeSlots_.push_back(slot);
        throw;
    }
    channels_.back() = placed;
    return *placed;
}

TChannel& TChannelList::Add(std::string_view name, std::string_view link) {
    return Place(true, name, link);
}

std::string_view TChannelList::KeepText(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (store_) {
        char* kept = store_->Take(text.size());
        std::memcpy(kept, text.data(), text.size());
        return {kept, text.size()};
    }
    if (text.size() > textRoom_) {
        std::size_t size = std::max(nextTextBlockSize_, text.size());
        textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        textCursor_ = textBlocks_.back().get();
        textRoom_ = size;
        nextTextBlockSize_ = std::min(nextTextBlockSize_ * 2, kLargestTextBlock);
    }
    char* kept = textCursor_;
    std::memcpy(kept, text.data(), text.size());
    textCursor_ += text.size();
    textRoom_ -= text.size();
    return {kept, text.size()};
}

TChannel& TChannelList::AddLoaded(std::string_view name, std::string_view link) {
    std::string_view keptName = KeepText(name);
    std::string_view keptLink = KeepText(link);
    return Place(false, keptName, keptLink);
}

TChannel& TChannelList::AddBorrowed(std::string_view name, std::string_view link) {
    // A playlist's reading adds hundreds of thousands in a row: when there is room and no slot to
    // reuse, nothing can fail and the checks of Place are not needed.
    if (freeSlots_.empty() && usedInLastBlock_ < lastBlockSize_ && channels_.size() < channels_.capacity()) {
        TChannel* placed =
            new (&blocks_.back()[usedInLastBlock_].channel) TChannel(TChannel::TBorrowedText{}, name, link);
        ++usedInLastBlock_;
        channels_.push_back(placed);
        return *placed;
    }
    return Place(false, name, link);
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
