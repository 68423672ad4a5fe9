#pragma once

#include <string>

namespace vistrel {

// The main window as the guide presenter sees it.
class IGuideView {
public:
    virtual ~IGuideView() = default;

    // Guide work runs: the status bar shows its progress, 0...100, with Cancel.
    virtual void ShowGuideProgress(int percent) = 0;
    virtual void HideGuideProgress() = 0;
    // The guides or their programmes changed: now and next, the Guide panel and the guide list
    // are shown anew.
    virtual void GuideChanged() = 0;
    virtual void ShowGuideError(const std::string& text) = 0;
    // Asks whether the playlist's guide at the address should be added; true for yes.
    virtual bool AskToAddGuide(const std::string& address) = 0;
};

} // namespace vistrel
