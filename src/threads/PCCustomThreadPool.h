#pragma once

#include "threads/IPCThreadGuest.h"
#include "threads/PCComponent.h"
#include "threads/PCThreadEvents.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel {

class TPCHostThread;

// A small set of pool threads lent out one work item at a time; Fanout is both the number of
// threads and the number of items run at once. The pool is also the guest of its threads: it runs
// their start and end handlers and each item, and turns an error of the work into a call of the
// right error handler or, failing that, into an error shown on the main thread.
class TPCCustomThreadPool : public TPCComponent, private IPCThreadGuest {
public:
    explicit TPCCustomThreadPool(TPCComponent* owner = nullptr);
    // Stops every thread first.
    ~TPCCustomThreadPool() override;

    // Fanout minus the items running now is positive; a fast check without the lock.
    bool Available() const;
    // Finds or creates an idle pool thread and returns it with its lock held: the caller hands work
    // to it with Execute and then calls ReleaseLock. Name goes to a new thread, for debuggers.
    bool AcquireThread(std::shared_ptr<TPCHostThread>& hostThread, const std::u16string& name);
    // Stops and drops every thread; the pool lends no threads afterwards.
    void ClearThreads();

    std::uint8_t Fanout() const { return fanout_.load(); }
    // Kept within 1 ... 20; threads beyond it go at the next AcquireThread.
    void SetFanout(std::uint8_t fanout);
    int Busy() const { return busy_.load(); }
    int ThreadCount() const;

    // Handlers run on pool threads, with the pool's owner as Sender.
    void SetOnProlog(TPCThreadEvent handler);
    void SetOnEpilog(TPCThreadEvent handler);
    void SetOnException(TPCThreadExceptionEvent handler);
    TPCThreadExceptionEvent OnException() const;

    // Asks Handler (or, without one, the pool's OnException) to handle Error; if nobody sets
    // Handled, Error is raised again on the main thread and shown there. An error raised by a
    // handler itself is dropped.
    void DispatchException(std::exception_ptr thrown, const TPCExceptionHandler* handler);

protected:
    void Notification(TPCComponent* component, TPCOperation operation) override;

private:
    bool Prolog() override;
    void Epilog() override;
    void Execute(const std::shared_ptr<IPCExecuteProxy>& workItem) override;

    std::atomic<int> busy_{0};
    std::atomic<std::uint8_t> fanout_{1};
    // Null once the pool has been cleared.
    std::unique_ptr<std::vector<std::shared_ptr<TPCHostThread>>> threads_;
    mutable std::recursive_mutex lock_;

    mutable std::mutex handlersMutex_;
    TPCThreadEvent onEpilog_;
    TPCThreadEvent onProlog_;
    TPCThreadExceptionEvent onException_;
};

} // namespace vistrel
