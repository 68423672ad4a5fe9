/*
 * Holds a country's optional flag icon bytes and builds the picture from them; asking for a
 * picture when no bytes were given throws.
 */
#include "core/Country.h"

#include <stdexcept>
#include <utility>

namespace vistrel {

TCountry::TCountry(std::string name) : TChannelList(std::move(name)) {}

TCountry::TCountry(std::string name, std::string iconData)
    : TChannelList(std::move(name)), iconData_(std::move(iconData)) {}

const std::string& TCountry::IconData() const {
    // A shared empty string lets the getter return a reference even when no icon was set.
    static const std::string none;
    return iconData_ ? *iconData_ : none;
}

void TCountry::SetIconData(std::string iconData) {
    iconData_ = std::move(iconData);
}

std::unique_ptr<TIconImage> TCountry::CreateIcon() const {
    if (!iconData_) {
        throw std::logic_error(Name());
    }
    return TIconImage::Parse(*iconData_);
}

} // namespace vistrel
