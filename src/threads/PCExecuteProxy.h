/*
 * Carries one work item from the caller to the pool thread: the argument values as TPCParams, the
 * host that runs it, the thread that asked for it, and the execute, exception and complete
 * handlers. All of these are exposed read-only through IPCExecuteProxy.
 */
#pragma once

#include "threads/IPCExecuteProxy.h"
#include "threads/PCParams.h"

namespace vistrel {

class TPCExecuteProxy : public TPCParams, public virtual IPCExecuteProxy {
public:
    TPCExecuteProxy(const TPCValues& args, TPCHostThread* hostThread,
                    std::shared_ptr<TPCHostThread> callerThread, TPCExceptionHandler exceptionHandler,
                    TPCThreadExecuteEvent executeHandler, TPCCompleteEvent completeHandler);

    TPCHostThread* HostThread() const override { return hostThread_; }
    std::shared_ptr<TPCHostThread> CallerThread() const override { return callerThread_; }
    const TPCCompleteEvent& GetCompleteHandler() const override { return completeHandler_; }
    const TPCThreadExecuteEvent& GetExecuteHandler() const override { return executeHandler_; }
    const TPCExceptionHandler& GetExceptionHandler() const override { return exceptionHandler_; }

private:
    // Not owned: TPCHostThread::Execute creates the item with itself here and holds it in
    // workItem_.
    TPCHostThread* hostThread_;
    std::shared_ptr<TPCHostThread> callerThread_;
    TPCCompleteEvent completeHandler_;
    TPCThreadExecuteEvent executeHandler_;
    TPCExceptionHandler exceptionHandler_;
};

} // namespace vistrel
