#pragma once

#include <string>

namespace vistrel {

// One television channel: the caption shown to the user and the stream link handed to the player.
// Both are fixed when the channel is created.
class TChannel {
public:
    TChannel(std::string name, std::string link);

    const std::string& Name() const { return name_; }
    const std::string& Link() const { return link_; }

private:
    std::string name_;
    std::string link_;
};

} // namespace vistrel
