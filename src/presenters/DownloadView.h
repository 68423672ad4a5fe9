#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// The Updated Version Available dialog as the download presenter sees it.
class IDownloadView {
public:
    virtual ~IDownloadView() = default;

    // Marks the dialog busy and disables both buttons.
    virtual void LockControls() = 0;
    virtual void Close() = 0;
    // An error message box; returns when the user has dismissed it.
    virtual void ShowError(const std::string& text) = 0;
    virtual void SetProgress(std::int32_t percent) = 0;
};

} // namespace vistrel
