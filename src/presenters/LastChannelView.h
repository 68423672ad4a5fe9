#pragma once

#include <string>

namespace vistrel {

// The main window as the last channel presenter sees it.
class ILastChannelView {
public:
    virtual ~ILastChannelView() = default;

    // Plays the channel remembered from an earlier run, showing its name as for a click on it.
    virtual void PlayRememberedChannel(const std::string& name, const std::string& link) = 0;
};

} // namespace vistrel
