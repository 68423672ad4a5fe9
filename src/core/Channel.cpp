#include "core/Channel.h"

#include <cstring>
#include <utility>

namespace vistrel {

TChannel::TChannel(std::string_view name, std::string_view link)
    : ownedText_(std::make_unique_for_overwrite<char[]>(name.size() + link.size())) {
    char* text = ownedText_.get();
    if (!name.empty()) {
        std::memcpy(text, name.data(), name.size());
    }
    if (!link.empty()) {
        std::memcpy(text + name.size(), link.data(), link.size());
    }
    name_ = std::string_view(text, name.size());
    link_ = std::string_view(text + name.size(), link.size());
}

TChannel::TChannel(const TChannel& other) : TChannel(other.name_, other.link_) {}

TChannel& TChannel::operator=(const TChannel& other) {
    if (this != &other) {
        // The copy's block moves over whole, so the views into it stay valid.
        TChannel copy(other);
        ownedText_ = std::move(copy.ownedText_);
        name_ = copy.name_;
        link_ = copy.link_;
    }
    return *this;
}

} // namespace vistrel
