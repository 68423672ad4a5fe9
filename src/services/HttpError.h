#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>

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

// The download was cancelled by the user.
class EHttpCancelled : public EHttpError {
public:
    EHttpCancelled() : EHttpError("Cancelled", 0) {}
};

// The body is longer than the download may be.
class EHttpTooLarge : public EHttpError {
public:
    explicit EHttpTooLarge(std::int64_t maxBytes)
        : EHttpError("The file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB", 0),
          maxBytes_(maxBytes) {}

    std::int64_t MaxBytes() const { return maxBytes_; }

private:
    std::int64_t maxBytes_;
};

} // namespace vistrel
