#pragma once

#include "presenters/LastChannelView.h"

#include <string>

namespace vistrel {

class TSettings;

// Remembers the channel the user played last and, when the user asked for it, plays it again
// once the window of the next run is shown.
class TLastChannelPresenter {
public:
    TLastChannelPresenter(ILastChannelView& view, TSettings& settings) : view_(view), settings_(settings) {}

    // A channel of the bar was played; a link typed by hand is no channel and is not remembered.
    void ChannelPlayed(const std::string& name, const std::string& link);
    // The window is shown for the first time in this run.
    void WindowShown();

private:
    ILastChannelView& view_;
    TSettings& settings_;
    bool shown_ = false;
};

} // namespace vistrel
