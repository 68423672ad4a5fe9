#pragma once

#include "threads/PCCustomThreadPool.h"

namespace vistrel {

// The pool that threaded actions and action categories own.
class TPCThreadPool : public TPCCustomThreadPool {
public:
    using TPCCustomThreadPool::TPCCustomThreadPool;
};

} // namespace vistrel
