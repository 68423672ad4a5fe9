#pragma once

namespace vistrel {

// Common base of the library's objects, so that a sender or a stored object can be of any kind
// and be asked for its real type with dynamic_cast.
class TPCObject {
public:
    virtual ~TPCObject() = default;
};

} // namespace vistrel
