/*
 * Fixes a channel's two texts in one of two ways: it points at text the list keeps, or it copies
 * both into one heap block of its own, name first and link right after. The destructor frees that
 * block only when ownsText_ says the channel owns it. Copies always own their block, whether they
 * come from the copy constructor or from assignment.
 */
#include "core/Channel.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace vistrel {

namespace {
constexpr std::size_t kLongestName = std::numeric_limits<std::uint32_t>::max();
// The link size shares a 32-bit word with the ownership bit, so its limit is one bit smaller than
// the name's.
constexpr std::size_t kLongestLink = std::numeric_limits<std::uint32_t>::max() >> 1;
} // namespace

void TChannel::SetSizes(std::string_view name, std::string_view link) {
    // Checked before anything is stored or allocated, so a text that is too long throws without
    // leaving a half-made channel.
    if (name.size() > kLongestName || link.size() > kLongestLink) {
        throw std::length_error("A channel's name or link is too long.");
    }
    nameSize_ = static_cast<std::uint32_t>(name.size());
    linkSize_ = static_cast<std::uint32_t>(link.size());
}

TChannel::TChannel(TBorrowedText, std::string_view name, std::string_view link)
    : name_(name.data()), link_(link.data()) {
    SetSizes(name, link);
}

TChannel::TChannel(std::string_view name, std::string_view link) {
    SetSizes(name, link);
    // One allocation holds both texts. The destructor frees it through name_ alone, which is why
    // the name comes first.
    char* text = new char[name.size() + link.size()];
    if (!name.empty()) {
        std::memcpy(text, name.data(), name.size());
    }
    if (!link.empty()) {
        std::memcpy(text + name.size(), link.data(), link.size());
    }
    name_ = text;
    link_ = text + name.size();
    ownsText_ = 1;
}

TChannel::TChannel(const TChannel& other) : TChannel(other.Name(), other.Link()) {}

TChannel& TChannel::operator=(const TChannel& other) {
    if (this != &other) {
        // The copy, which owns its block, is made first: if that fails, nothing has changed. Its
        // block then passes over whole, so the pointers into it stay valid.
        TChannel copy(other);
        if (ownsText_ != 0) {
            delete[] name_;
        }
        name_ = copy.name_;
        link_ = copy.link_;
        nameSize_ = copy.nameSize_;
        linkSize_ = copy.linkSize_;
        ownsText_ = 1;
        copy.ownsText_ = 0;
    }
    return *this;
}

TChannel::~TChannel() {
    if (ownsText_ != 0) {
        delete[] name_;
    }
}

} // namespace vistrel
