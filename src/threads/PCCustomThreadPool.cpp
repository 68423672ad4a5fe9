/*
 * Hands out host threads, never more than Fanout, and runs work items and the pool's prolog and
 * epilog handlers. AcquireThread gives the caller an idle or new thread with its lock held. Errors
 * from the work or the handlers go first to the item's handler, then to the pool's OnException,
 * and are posted on through PostException when nobody sets Handled. The thread list is guarded by
 * lock_ and the handlers by handlersMutex_, while busy_ counts items being executed.
 */
#include "threads/PCCustomThreadPool.h"

#include "threads/IPCExecuteProxy.h"
#include "threads/NotifierThread.h"
#include "threads/PCHostThread.h"
#include "threads/PCResultProxy.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreads.h"

#include <algorithm>

namespace vistrel {

namespace {

// Queued to a caller whose work failed; takes effect inside the caller's next alertable wait.
void RaiseCalleeError() {
    throw EPCThreadCalleeError("Execution of ThreadedAction Failed");
}

} // namespace

TPCCustomThreadPool::TPCCustomThreadPool(TPCComponent* owner)
    : TPCComponent(owner), threads_(std::make_unique<std::vector<std::shared_ptr<TPCHostThread>>>()) {}

TPCCustomThreadPool::~TPCCustomThreadPool() {
    Destroying();
    ClearThreads();
}

bool TPCCustomThreadPool::Available() const {
    // Example: with Fanout 3 and two items executing, one more caller can be served. busy_ counts
    // executing items, not threads, so this is only a quick check made without the lock.
    return fanout_.load() - busy_.load() > 0;
}

void TPCCustomThreadPool::SetFanout(std::uint8_t fanout) {
    // 0 becomes 1 and 50 becomes 20.
    fanout_ = std::clamp<std::uint8_t>(fanout, 1, 20);
}

int TPCCustomThreadPool::ThreadCount() const {
    std::lock_guard lock(lock_);
    return threads_ ? static_cast<int>(threads_->size()) : 0;
}

bool TPCCustomThreadPool::AcquireThread(std::shared_ptr<TPCHostThread>& hostThread,
                                        const std::u16string& name) {
    hostThread.reset();
    if (!Available()) {
        return false;
    }
    std::lock_guard lock(lock_);
    // Null once ClearThreads has run, so a cleared pool hands out nothing.
    if (!threads_) {
        return false;
    }
    std::vector<std::shared_ptr<TPCHostThread>>& threads = *threads_;

    // Failed threads go; then idle threads beyond Fanout. Stopping waits for each thread's end.
    for (auto it = threads.begin(); it != threads.end();) {
        if (((*it)->State() & TPCHostThread::Failed) != 0) {
            (*it)->Stop();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = threads.begin(); it != threads.end() && threads.size() > Fanout();) {
        // A successful TryAcquire proves the thread idle, and its lock is let go before Stop.
        // Example: if Fanout is lowered from 5 to 2 while five threads are idle, the first three
        // are stopped.
        if ((*it)->TryAcquire()) {
            (*it)->ReleaseLock();
            (*it)->Stop();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }

    for (const std::shared_ptr<TPCHostThread>& thread : threads) {
        // The lock taken here stays with the caller and marks the thread as in use.
        if (thread->TryAcquire()) {
            hostThread = thread;
            return true;
        }
    }
    if (threads.size() < Fanout()) {
        // The new thread's lock is taken for the caller before the thread runs, so a new thread is
        // always handed out.
        std::shared_ptr<TPCHostThread> thread = TPCHostThread::StartPoolThread(*this, true);
        threads.push_back(thread);
        thread->SetName(name);
        hostThread = thread;
        return true;
    }
    return false;
}

void TPCCustomThreadPool::ClearThreads() {
    std::lock_guard lock(lock_);
    // Moving the list out under the lock makes later calls see no threads while these are stopped.
    std::unique_ptr<std::vector<std::shared_ptr<TPCHostThread>>> threads = std::move(threads_);
    if (threads) {
        for (const std::shared_ptr<TPCHostThread>& thread : *threads) {
            thread->Stop();
        }
    }
}

void TPCCustomThreadPool::SetOnProlog(TPCThreadEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onProlog_ = std::move(handler);
}

void TPCCustomThreadPool::SetOnEpilog(TPCThreadEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onEpilog_ = std::move(handler);
}

void TPCCustomThreadPool::SetOnException(TPCThreadExceptionEvent handler) {
    std::lock_guard lock(handlersMutex_);
    onException_ = std::move(handler);
}

TPCThreadExceptionEvent TPCCustomThreadPool::OnException() const {
    std::lock_guard lock(handlersMutex_);
    return onException_;
}

void TPCCustomThreadPool::Notification(TPCComponent* component, TPCOperation operation) {
    // Stops the threads while the owner is being destroyed.
    if (operation == TPCOperation::Remove && component != nullptr && component == Owner()) {
        ClearThreads();
    }
    TPCComponent::Notification(component, operation);
}

void TPCCustomThreadPool::DispatchException(std::exception_ptr thrown, const TPCExceptionHandler* handler) {
    bool handled = false;
    // Copied under handlersMutex_, so the handler can be replaced from another thread during the
    // call.
    const TPCThreadExceptionEvent poolHandler = OnException();
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        try {
            // The work item's own handler comes first; the pool's handler gets the owner as
            // sender.
            if (handler != nullptr && *handler) {
                handler->Code(handler->Object, error, handled);
            } else if (poolHandler) {
                poolHandler(Owner(), error, handled);
            }
        } catch (...) {
            // A handler that fails leaves the error as handled as it had made it.
        }
    } catch (...) {
        // Not one of ours: nobody can handle it here.
    }
    // Errors nobody marks as handled, including those not derived from std::exception, go to
    // PostException.
    if (!handled) {
        PostException(std::move(thrown));
    }
}

bool TPCCustomThreadPool::Prolog() {
    TPCThreadEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onProlog_;
    }
    if (!handler) {
        return true;
    }
    std::exception_ptr error;
    try {
        handler(Owner());
    } catch (const EPCThreadTerminated&) {
        throw;
    } catch (const std::exception&) {
        error = std::current_exception();
    }
    if (error) {
        DispatchException(std::move(error), nullptr);
        return false;
    }
    return true;
}

void TPCCustomThreadPool::Epilog() {
    TPCThreadEvent handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onEpilog_;
    }
    if (!handler) {
        return;
    }
    // Calls already queued to the thread run now; the thread is ending anyway.
    try {
        // A termination raised here is swallowed so the epilog handler still runs.
        AlertableSleep(0);
    } catch (const EPCThreadTerminated&) {
    }
    std::exception_ptr error;
    try {
        handler(Owner());
    } catch (const EPCThreadTerminated&) {
        throw;
    } catch (const std::exception&) {
        error = std::current_exception();
    }
    if (error) {
        DispatchException(std::move(error), nullptr);
    }
}

void TPCCustomThreadPool::Execute(const std::shared_ptr<IPCExecuteProxy>& workItem) {
    // An item without an execute handler is skipped: it never counts as busy and its complete
    // handler does not run.
    const TPCThreadExecuteEvent& execute = workItem->GetExecuteHandler();
    if (!execute) {
        return;
    }
    // Dispatched once the catch block is left, so the error may go to the main thread whole.
    std::exception_ptr error;
    try {
        // The guard below undoes this on every exit, so Available counts only items still running.
        ++busy_;
        struct TBusy {
            std::atomic<int>& Busy;
            ~TBusy() { --Busy; }
        } busy{busy_};
        try {
            execute(workItem->HostThread(), workItem);
            if (const TPCCompleteEvent& complete = workItem->GetCompleteHandler()) {
                // Runs only after the work succeeded, with the caller thread as its parameter.
                complete(workItem->CallerThread());
            }
        } catch (const EPCThreadTerminated&) {
            throw;
        } catch (const std::exception&) {
            // A caller that may wait for the result learns that the work failed.
            const std::shared_ptr<TPCHostThread> caller = workItem->CallerThread();
            // Needs both a caller and a result object on this thread; otherwise only the dispatch
            // below reports the error.
            if (caller && HasResultObject(TPCHostThread::Current())) {
                caller->QueueCall(RaiseCalleeError);
            }
            throw;
        }
    } catch (const EPCThreadTerminated&) {
        throw;
    } catch (const std::exception&) {
        error = std::current_exception();
    }
    if (error) {
        DispatchException(std::move(error), &workItem->GetExceptionHandler());
    }
}

} // namespace vistrel
