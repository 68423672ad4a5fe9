#pragma once

#include "threads/Exception.h"

namespace vistrel {

// Errors of threaded actions and action lists; a handler can catch the whole family.
class EPCThreadedAction : public Exception {
public:
    using Exception::Exception;
};

// An action list has no category of the given name.
class EPCThreadedActionCategoryDoesNotExist : public EPCThreadedAction {
public:
    using EPCThreadedAction::EPCThreadedAction;
};

// A category was to be renamed to the exact name of another category of its list.
class EPCThreadedActionCategoryAlreadyExists : public EPCThreadedAction {
public:
    using EPCThreadedAction::EPCThreadedAction;
};

} // namespace vistrel
