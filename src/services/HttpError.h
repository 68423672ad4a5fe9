#pragma once

#include "platform/Exception.h"

namespace vistrel {

// A failed HTTP request: the client's error text, and the answer's status when the server
// answered with an error status (0 otherwise).
class EHttpError : public Exception {
public:
    EHttpError(const std::string& message, long status) : Exception(message), status_(status) {}

    long Status() const { return status_; }

private:
    long status_;
};

} // namespace vistrel
