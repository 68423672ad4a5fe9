#pragma once

namespace vistrel {

// Root of the library's reference-counted interfaces (held through std::shared_ptr); an object is
// asked for another of its interfaces with std::dynamic_pointer_cast.
class IPCInterface {
public:
    virtual ~IPCInterface() = default;
};

} // namespace vistrel
