#pragma once

#include "threads/IPCExecuteProxy.h"
#include "threads/PCParams.h"

namespace vistrel {

class TPCExecuteProxy : public TPCParams, public virtual IPCExecuteProxy {
public:
    TPCExecuteProxy(const TPCValues& Args, TPCHostThread* HostThread,
                    std::shared_ptr<TPCHostThread> CallerThread, TPCExceptionHandler ExceptionHandler,
                    TPCThreadExecuteEvent ExecuteHandler, TPCCompleteEvent CompleteHandler);

    TPCHostThread* HostThread() const override { return hostThread_; }
    std::shared_ptr<TPCHostThread> CallerThread() const override { return callerThread_; }
    const TPCCompleteEvent& GetCompleteHandler() const override { return completeHandler_; }
    const TPCThreadExecuteEvent& GetExecuteHandler() const override { return executeHandler_; }
    const TPCExceptionHandler& GetExceptionHandler() const override { return exceptionHandler_; }

private:
    TPCHostThread* hostThread_;
    std::shared_ptr<TPCHostThread> callerThread_;
    TPCCompleteEvent completeHandler_;
    TPCThreadExecuteEvent executeHandler_;
    TPCExceptionHandler exceptionHandler_;
};

} // namespace vistrel
