#pragma once

#include "core/Channel.h"

#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// A named, ordered list that owns its channels: removing a channel or destroying the list destroys
// the channels. Callers borrow the channels and may keep references to them until they are removed.
class TChannelList {
public:
    explicit TChannelList(std::string name);
    TChannelList(const TChannelList&) = delete;
    TChannelList& operator=(const TChannelList&) = delete;

    const std::string& Name() const { return name_; }
    int Count() const { return static_cast<int>(channels_.size()); }

    // Throws std::out_of_range when the index is outside 0 to Count() - 1.
    TChannel& Items(int index) const;

    TChannel& Add(std::unique_ptr<TChannel> channel);
    TChannel& Add(std::string name, std::string link);

    // Removes and destroys the first entry that is this very object; false when it is not listed.
    bool Remove(const TChannel& channel);

    void Reserve(size_t count) { channels_.reserve(count); }

private:
    std::string name_;
    std::vector<std::unique_ptr<TChannel>> channels_;
};

} // namespace vistrel
