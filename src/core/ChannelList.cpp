#include "core/ChannelList.h"

#include "core/ListIndex.h"

#include <utility>

namespace vistrel {

TChannelList::TChannelList(std::string name) : name_(std::move(name)) {}

TChannel& TChannelList::Items(int index) const {
    CheckListIndex(index, channels_.size(), "channel list \"" + name_ + "\"");
    return *channels_[static_cast<size_t>(index)];
}

TChannel& TChannelList::Add(std::unique_ptr<TChannel> channel) {
    channels_.push_back(std::move(channel));
    return *channels_.back();
}

TChannel& TChannelList::Add(std::string name, std::string link) {
    return Add(std::make_unique<TChannel>(std::move(name), std::move(link)));
}

bool TChannelList::Remove(const TChannel& channel) {
    for (auto entry = channels_.begin(); entry != channels_.end(); ++entry) {
        if (entry->get() == &channel) {
            channels_.erase(entry);
            return true;
        }
    }
    return false;
}

} // namespace vistrel
