#pragma once

#include <string>

namespace vistrel {

// The main window as the update presenter sees it.
class IUpdateView {
public:
    virtual ~IUpdateView() = default;

    // Shows the Updated Version Available dialog modally and returns when it has closed.
    virtual void ShowDownloadDialog() = 0;
    // Tells that a new version is offered that this copy cannot install itself; returns when the
    // user has read it.
    virtual void ShowUpdateNotice(const std::string& text) = 0;
};

} // namespace vistrel
