#pragma once

#include <cstdint>
#include <string_view>

namespace vistrel {

class TChannelList;

// One television channel: the caption shown to the user and the stream link handed to the player.
// Both are fixed when the channel is created. A channel made on its own keeps its texts in one
// block of its own; a channel loaded into a list views text storage that the list keeps for it.
class TChannel {
public:
    // Throws std::length_error for a name of 4 GiB or a link of 2 GiB and more.
    TChannel(std::string_view name, std::string_view link);
    // A copy keeps its own texts, whoever held the original's.
    TChannel(const TChannel& other);
    TChannel& operator=(const TChannel& other);
    ~TChannel();

    // Valid for as long as the channel exists.
    std::string_view Name() const { return {name_, nameSize_}; }
    std::string_view Link() const { return {link_, linkSize_}; }

private:
    friend class TChannelList;
    struct TBorrowedText {};
    // The texts stay owned by the list, which keeps them for at least as long as the channel.
    TChannel(TBorrowedText, std::string_view name, std::string_view link);

    void SetSizes(std::string_view name, std::string_view link);

    // Directories hold millions of channels, so a channel is kept to three words: pointers and
    // 32-bit sizes instead of two views and a separate owner. A channel that owns its texts has
    // them in one block that starts at name_.
    const char* name_ = nullptr;
    const char* link_ = nullptr;
    std::uint32_t nameSize_ = 0;
    std::uint32_t linkSize_ : 31 = 0;
    std::uint32_t ownsText_ : 1 = 0;
};

} // namespace vistrel
