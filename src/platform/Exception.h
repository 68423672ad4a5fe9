#pragma once

#include <stdexcept>
#include <string>

namespace vistrel {

// The one base of every error the program raises on purpose; each carries a message text that
// may be shown to the user. Families derive their own base from it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}

    std::string Message() const { return what(); }
};

} // namespace vistrel
