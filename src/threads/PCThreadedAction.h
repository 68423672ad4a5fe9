#pragma once

#include "threads/PCCustomThreadedAction.h"

namespace vistrel {

// The threaded action the program creates: see TPCCustomThreadedAction.
class TPCThreadedAction : public TPCCustomThreadedAction {
public:
    using TPCCustomThreadedAction::TPCCustomThreadedAction;
};

} // namespace vistrel
