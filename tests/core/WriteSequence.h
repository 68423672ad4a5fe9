#pragma once

#include "core/ChannelList.h"
#include "core/Settings.h"

#include <deque>
#include <string>
#include <utility>

// The changes that the write loop makes, one numbered step after another, and the state each step
// leads to, so that a file left by a killed loop can be matched against a step.
namespace vistrel::test {

enum class WrittenFile { Custom, Favorites, Settings };

inline const char* WrittenFileName(WrittenFile file) {
    return file == WrittenFile::Custom ? "custom" : file == WrittenFile::Favorites ? "favorites" : "settings";
}

// Every third step removes the first channel; the others add a channel named after the step.
inline bool StepRemovesChannel(long step) {
    return step % 3 == 0;
}

inline std::string StepLink(long step) {
    return "http://127.0.0.1/" + std::to_string(step);
}

// The channel list after every step up to the current one.
class ChannelSteps {
public:
    long Step() const { return step_; }
    const std::deque<long>& Channels() const { return channels_; }
    void Next() {
        ++step_;
        if (StepRemovesChannel(step_)) {
            if (!channels_.empty()) {
                channels_.pop_front();
            }
        } else {
            channels_.push_back(step_);
        }
    }
    // Whether `count` channels, the i-th one given by `item`(i), are the current state.
    template <typename Item> bool Holds(int count, Item item) const {
        if (static_cast<size_t>(count) != channels_.size()) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            long step = channels_[static_cast<size_t>(i)];
            const TChannel& channel = item(i);
            if (channel.Name() != std::to_string(step) || channel.Link() != StepLink(step)) {
                return false;
            }
        }
        return true;
    }
    bool Holds(const TChannelList& list) const {
        return Holds(list.Count(), [&](int i) -> const TChannel& { return list.Items(i); });
    }

private:
    long step_ = 0;
    std::deque<long> channels_;
};

// The settings after a step: every step changes the language and some of the switches.
inline void ApplySettingsStep(long step, TSettings& settings) {
    settings.SetLanguage("lang-" + std::to_string(step));
    settings.SetSearchBoxVisible(step % 2 == 0);
    settings.SetCustomChannelsVisible(step % 3 == 0);
    settings.SetFavoriteChannelsVisible(step % 5 == 0);
}

} // namespace vistrel::test
