/*
 * Builds a work item by copying the arguments into its TPCParams base and moving the caller thread
 * and the three handlers into place; the host thread is kept as a raw, non-owning pointer.
 */
#include "threads/PCExecuteProxy.h"

#include <utility>

namespace vistrel {

TPCExecuteProxy::TPCExecuteProxy(const TPCValues& args, TPCHostThread* hostThread,
                                 std::shared_ptr<TPCHostThread> callerThread,
                                 TPCExceptionHandler exceptionHandler, TPCThreadExecuteEvent executeHandler,
                                 TPCCompleteEvent completeHandler)
    : TPCParams(args), hostThread_(hostThread), callerThread_(std::move(callerThread)),
      completeHandler_(std::move(completeHandler)), executeHandler_(std::move(executeHandler)),
      exceptionHandler_(std::move(exceptionHandler)) {}

} // namespace vistrel
