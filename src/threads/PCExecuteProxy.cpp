#include "threads/PCExecuteProxy.h"

#include <utility>

namespace vistrel {

TPCExecuteProxy::TPCExecuteProxy(const TPCValues& Args, TPCHostThread* HostThread,
                                 std::shared_ptr<TPCHostThread> CallerThread,
                                 TPCExceptionHandler ExceptionHandler, TPCThreadExecuteEvent ExecuteHandler,
                                 TPCCompleteEvent CompleteHandler)
    : TPCParams(Args), hostThread_(HostThread), callerThread_(std::move(CallerThread)),
      completeHandler_(std::move(CompleteHandler)), executeHandler_(std::move(ExecuteHandler)),
      exceptionHandler_(std::move(ExceptionHandler)) {}

} // namespace vistrel
