#pragma once

#include <string>

namespace vistrel {

// The send-to-a-friend dialog as its presenter sees it.
class IReferenceView {
public:
    virtual ~IReferenceView() = default;

    // The Send and Close buttons, together.
    virtual void SetControlsEnabled(bool enabled) = 0;
    virtual void Close() = 0;
    // Returns when the user has dismissed the message.
    virtual void ShowError(const std::string& text) = 0;
};

} // namespace vistrel
