#pragma once

#include "threads/Exception.h"

namespace vistrel {

// A parameter list was asked for an index outside its values.
class EParamExceedsBounds : public Exception {
public:
    using Exception::Exception;
};

// A parameter was read as another kind than the one stored.
class EParamTypeMismatch : public Exception {
public:
    using Exception::Exception;
};

} // namespace vistrel
