#pragma once

#include "core/Channel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The channels a search looks at, with their names copied back to back. A search over a million
// channels then reads about 20 MB in order, where going from each channel to its name would read
// five times as much from all over the memory.
class TChannelNameIndex {
public:
    // Names beyond the limit in bytes are not copied but read from the channels (the positions
    // of copied names must fit 32 bits).
    explicit TChannelNameIndex(std::size_t copyLimit = kCopyLimit) : copyLimit_(copyLimit) {}

    void Add(TChannel& channel);
    // Ends the adding: gives back the room taken ahead.
    void Finish();
    void Clear();

    std::size_t Count() const { return channels_.size(); }
    TChannel* Channel(std::size_t index) const { return channels_[index]; }

    // The positions of the channels whose names hold the text, in order; none for the empty text.
    std::vector<std::uint32_t> Find(std::string_view text) const;
    // The same among the given positions only, which are in order.
    std::vector<std::uint32_t> FindAmong(std::string_view text, const std::vector<std::uint32_t>& among) const;

private:
    template <typename Positions> std::vector<std::uint32_t> FindAt(std::string_view text, Positions positions) const;

    static constexpr std::size_t kCopyLimit = 0xFFFFFFFFu;

    std::size_t copyLimit_;
    std::vector<TChannel*> channels_;
    // Where each name ends in names_; the next one starts there.
    std::vector<std::uint32_t> ends_;
    std::string names_;
    bool copied_ = true;
};

} // namespace vistrel
