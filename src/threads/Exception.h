#pragma once

#include <stdexcept>
#include <string>

namespace vistrel {

// The one root of the program's own errors: every error carries a message for the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Message);

    std::string Message() const { return what(); }
};

} // namespace vistrel
