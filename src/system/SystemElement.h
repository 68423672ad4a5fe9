#pragma once

namespace vistrel {

// Common base of the elements that name a part of the system, such as a file.
class TSystemElement {
public:
    virtual ~TSystemElement() = default;
};

} // namespace vistrel
