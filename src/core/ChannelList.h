#pragma once

#include "core/Channel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

class TBulkStore;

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

    // The channel keeps its own copy of the texts, freed when it is removed: for channels added
    // and removed while the program runs.
    TChannel& Add(std::string_view name, std::string_view link);

    // The texts go into storage shared by the list's loaded channels, freed only with the list (a
    // removed one's texts stay until then): for the channels read from a file, which saves two
    // allocations per channel.
    TChannel& AddLoaded(std::string_view name, std::string_view link);

    // The texts stay where they are: for an owner that keeps the texts of all its channels in
    // storage of its own for at least as long as the list exists.
    TChannel& AddBorrowed(std::string_view name, std::string_view link);

    // Removes and destroys the first entry that is this very object; false when it is not listed.
    bool Remove(const TChannel& channel);

    // Makes room for `count` channels in all, so that loading a large group allocates once.
    void Reserve(std::size_t count);

    // From here on the list's channels and the loaded channels' texts come from `store`, which the
    // lists read from one file share, instead of blocks of the list's own.
    void ShareStore(std::shared_ptr<TBulkStore> store) { store_ = std::move(store); }

private:
    // Storage for one channel, constructed and destroyed by the list itself.
    union Slot {
        Slot() {}
        ~Slot() {}
        TChannel channel;
    };

    Slot* FreeSlot();
    TChannel& Place(bool ownText, std::string_view name, std::string_view link);
    std::string_view KeepText(std::string_view text);

    std::string name_;
    std::vector<TChannel*> channels_;
    // Directories hold hundreds of thousands of channels: they live in blocks instead of one heap
    // allocation each, and the slot of a removed channel is used again by the next one added.
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t usedInLastBlock_ = 0;
    std::size_t lastBlockSize_ = 0;
    std::size_t nextBlockSize_ = 32;
    std::vector<Slot*> freeSlots_;
    // The loaded channels' texts, back to back in blocks that never move.
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    char* textCursor_ = nullptr;
    std::size_t textRoom_ = 0;
    std::size_t nextTextBlockSize_ = 2048;
    // The destructor has destroyed the channels in it before it is let go.
    std::shared_ptr<TBulkStore> store_;
};

} // namespace vistrel
