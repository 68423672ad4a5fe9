#pragma once

#include <string>

namespace vistrel {

// The main window's status bar as the channel check sees it.
class IChannelCheckView {
public:
    virtual ~IChannelCheckView() = default;

    // Shows the text with the progress and a Cancel button, which calls CancelCheck.
    virtual void ShowCheckProgress(const std::string& text, int done, int total) = 0;
    // The progress and Cancel go; the text stays a while.
    virtual void ShowCheckFinished(const std::string& text) = 0;
};

} // namespace vistrel
