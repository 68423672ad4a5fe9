#pragma once

#include "platform/Exception.h"

namespace vistrel {

// A failed download or installation of a new program version; the message is shown to the user.
class EUpdateException : public Exception {
public:
    using Exception::Exception;
};

} // namespace vistrel
