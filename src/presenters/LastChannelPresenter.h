#pragma once

#include "presenters/LastChannelView.h"

#include <string>

namespace vistrel {

class TSettings;

// Remembers the channel the user played last and, when the user asked for it, plays it again
// once the window of the next run is shown. A channel counts as played once its picture or sound
// has started: one that never starts is not played again at the next start.
class TLastChannelPresenter {
public:
    TLastChannelPresenter(ILastChannelView& view, TSettings& settings) : view_(view), settings_(settings) {}

    // A channel of the bar was given to the player.
    void ChannelChosen(const std::string& name, const std::string& link);
    // A link typed by hand (text as typed) was given to the player; it is no channel and is not
    // remembered. Blanks alone play nothing and change nothing.
    void LinkTyped(const std::string& text);
    // What was given to the player last has started.
    void PlayStarted();
    // The window is shown for the first time in this run.
    void WindowShown();

private:
    ILastChannelView& view_;
    TSettings& settings_;
    bool shown_ = false;
    // The channel given to the player last, until it starts.
    bool chosen_ = false;
    std::string chosenName_;
    std::string chosenLink_;
};

} // namespace vistrel
