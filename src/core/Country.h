#pragma once

#include "core/ChannelList.h"
#include "core/IconImage.h"

#include <memory>
#include <optional>
#include <string>

namespace vistrel {

// A group of channels by country, which may carry the bytes of the country's flag icon (.ico).
class TCountry : public TChannelList {
public:
    explicit TCountry(std::string name);
    TCountry(std::string name, std::string iconData);

    bool HasIcon() const { return iconData_.has_value(); }
    // The icon file's bytes; empty when the country has none.
    const std::string& IconData() const;
    // Gives the country its icon bytes once its file has been read up to the icon.
    void SetIconData(std::string iconData);

    // Builds the flag picture from the icon bytes; nullptr when they are not a valid .ico.
    // Calling it on a country without icon data is a programming error: it throws std::logic_error
    // whose message is the country's name.
    std::unique_ptr<TIconImage> CreateIcon() const;

private:
    std::optional<std::string> iconData_;
};

} // namespace vistrel
