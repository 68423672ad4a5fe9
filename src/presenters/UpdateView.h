#pragma once

namespace vistrel {

// The main window as the update presenter sees it.
class IUpdateView {
public:
    virtual ~IUpdateView() = default;

    // Shows the Updated Version Available dialog modally and returns when it has closed.
    virtual void ShowDownloadDialog() = 0;
};

} // namespace vistrel
