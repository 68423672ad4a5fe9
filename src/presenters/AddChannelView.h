#pragma once

#include <string>

namespace vistrel {

// The Add Channel dialog as its presenter sees it.
class IAddChannelView {
public:
    virtual ~IAddChannelView() = default;

    // A warning box; returns when the user has closed it.
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void Close() = 0;
};

} // namespace vistrel
