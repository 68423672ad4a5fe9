#pragma once

#include <string>

namespace vistrel {

// The windows that show channel logos, as the logo presenter sees them.
class ILogoView {
public:
    virtual ~ILogoView() = default;

    // The logo of the address can be shown now (or is gone): paint its entries again.
    virtual void LogoChanged(const std::string& url) = 0;
    // Logos were turned on or off: paint every entry again.
    virtual void LogosShown(bool shown) = 0;
};

} // namespace vistrel
