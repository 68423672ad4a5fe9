#pragma once

namespace vistrel {

// A look at stream addresses under way in the background; ending it (or Cancel) stops it.
class IStreamCheck {
public:
    virtual ~IStreamCheck() = default;
    virtual void Cancel() = 0;
};

} // namespace vistrel
