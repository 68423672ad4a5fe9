#pragma once

#include <memory>
#include <string_view>

namespace vistrel {

class TChannelList;

// One television channel: the caption shown to the user and the stream link handed to the player.
// Both are fixed when the channel is created. A channel made on its own keeps its texts in one
// block of its own; a channel loaded into a list views text storage that the list keeps for it.
class TChannel {
public:
    TChannel(std::string_view name, std::string_view link);
    // A copy keeps its own texts, whoever held the original's.
    TChannel(const TChannel& other);
    TChannel& operator=(const TChannel& other);
    ~TChannel() = default;

    // Valid for as long as the channel exists.
    std::string_view Name() const { return name_; }
    std::string_view Link() const { return link_; }

private:
    friend class TChannelList;
    struct TBorrowedText {};
    // The texts stay owned by the list, which keeps them for at least as long as the channel.
    TChannel(TBorrowedText, std::string_view name, std::string_view link) : name_(name), link_(link) {}

    std::unique_ptr<char[]> ownedText_;
    std::string_view name_;
    std::string_view link_;
};

} // namespace vistrel
