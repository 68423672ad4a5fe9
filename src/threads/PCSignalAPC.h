#pragma once

#include "threads/IPCAPCHandler.h"

namespace vistrel {

// Left on a waiting thread when the result it waits for is signalled: ends the wait.
class TPCSignalAPC : public IPCAPCHandler {
public:
    bool HandleCall() override { return false; }
};

} // namespace vistrel
