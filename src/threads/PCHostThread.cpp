/*
 * Runs a thread that waits idle until it is handed a work item, runs the item through its guest,
 * and goes idle again; other threads can queue calls to it and stop it. A caller and the thread
 * share lock_: the thread holds it while working and leaves it while idle. A caller that enters it
 * therefore has the thread to itself, can set WorkPending, and the thread starts the item only
 * after the caller has left. The state_ bits, terminate_, calls_ and interrupted_ change under
 * wakeMutex_, and each change wakes wake_, which every wait here uses. Adopted threads get a host
 * with no guest and no std::thread of their own.
 */
#include "threads/PCHostThread.h"

#include "threads/IMainThreadQueue.h"
#include "threads/PCExecuteProxy.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreads.h"

#include <chrono>
#include <utility>

namespace vistrel {

// The calling thread's host thread. For an adopted thread, the slot going away with its thread marks
// the host thread as ended, so the adopted-thread list can drop it.
struct TCurrentHostSlot {
    std::weak_ptr<TPCHostThread> Host;
    bool Adopted = false;

    ~TCurrentHostSlot() {
        if (Adopted) {
            if (std::shared_ptr<TPCHostThread> host = Host.lock()) {
                host->MarkEnded();
            }
        }
    }
};

namespace {

// Each thread has its own slot, and the slot holds the host only weakly, so it never keeps a host
// thread alive.
thread_local TCurrentHostSlot CurrentHostSlot;

// Ends the thread's current work at its next alertable point; queued by Stop.
void RaiseTerminated() {
    throw EPCThreadTerminated("Thread terminated in APC");
}

} // namespace

TPCHostThread::TPCHostThread(TConstructionKey, IPCThreadGuest* guest, bool isMainThread)
    : guest_(guest), isMainThread_(isMainThread) {}

std::shared_ptr<TPCHostThread> TPCHostThread::StartPoolThread(IPCThreadGuest& guest, bool acquireForCaller) {
    // The guest is held by raw pointer and is called from the new thread for Prolog, Execute and
    // Epilog.
    auto host = std::make_shared<TPCHostThread>(TConstructionKey{}, &guest, false);
    if (acquireForCaller) {
        // Entering the lock before the thread exists makes Run block at its own lock_.Enter. The
        // caller therefore gets the new thread already acquired, and no one else can take it
        // first.
        host->lock_.Enter();
    }
    try {
        // The thread holds a reference to its host thread until its very end, so a thread that is
        // abandoned never touches freed memory.
        host->thread_ = std::thread(&TPCHostThread::Run, host.get(), host);
    } catch (...) {
        if (acquireForCaller) {
            host->lock_.Leave();
        }
        throw;
    }
    host->threadId_ = host->thread_.get_id();
    return host;
}

std::shared_ptr<TPCHostThread> TPCHostThread::AdoptCurrentThread(bool isMainThread) {
    // No guest and no std::thread: the host stands for the calling thread, which goes on running
    // its own code.
    auto host = std::make_shared<TPCHostThread>(TConstructionKey{}, nullptr, isMainThread);
    host->threadId_ = std::this_thread::get_id();
    CurrentHostSlot.Host = host;
    CurrentHostSlot.Adopted = true;
    return host;
}

// Returns null on a thread that is neither a started pool thread nor adopted, and once the host
// has been freed.
std::shared_ptr<TPCHostThread> TPCHostThread::Current() {
    return CurrentHostSlot.Host.lock();
}

TPCHostThread::~TPCHostThread() {
    if (!thread_.joinable()) {
        return;
    }
    // Only the thread itself can drop the last reference while it runs: its loop has ended.
    if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();
        return;
    }
    // Should Stop throw, HardKill still detaches the thread, since destroying a joinable
    // std::thread would terminate the program.
    try {
        Stop();
    } catch (...) {
        HardKill();
    }
}

std::u16string TPCHostThread::Name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void TPCHostThread::SetName(const std::u16string& name) {
    std::lock_guard lock(nameMutex_);
    name_ = name;
}

void TPCHostThread::ChangeState(std::uint8_t set, std::uint8_t clear) {
    {
        std::lock_guard lock(wakeMutex_);
        // Example: from Started|WorkPending, ChangeState(Executing, WorkPending) gives
        // Started|Executing. Set is applied before clear, so a bit named in both ends up cleared.
        state_ = static_cast<std::uint8_t>((state_.load() | set) & ~clear);
    }
    wake_.notify_all();
}

// Replaces every bit, unlike ChangeState; RunLoop uses it to leave only Failed when Prolog
// refuses.
void TPCHostThread::SetStateExactly(std::uint8_t state) {
    {
        std::lock_guard lock(wakeMutex_);
        state_ = state;
    }
    wake_.notify_all();
}

bool TPCHostThread::TryAcquire() {
    // The lock is re-entrant for its holder: ExecuteWith's caller already holds it from
    // AcquireThread and enters again here. The state check then refuses a thread whose work is
    // pending, or that has failed or finished.
    if (!IsPoolThread() || !lock_.TryEnter()) {
        return false;
    }
    if ((state_.load() & (WorkPending | Failed | Finished)) != 0) {
        lock_.Leave();
        return false;
    }
    return true;
}

void TPCHostThread::ReleaseLock() {
    lock_.Leave();
}

void TPCHostThread::Execute(const TPCValues& args, TPCExceptionHandler exceptionHandler,
                            TPCThreadExecuteEvent executeHandler, TPCCompleteEvent completeHandler) {
    if (!TryAcquire()) {
        throw EPCThreadBusy("Execute: Thread busy");
    }
    try {
        workItem_ =
            std::make_shared<TPCExecuteProxy>(args, this, CurrentHostThread(), std::move(exceptionHandler),
                                              std::move(executeHandler), std::move(completeHandler));
        {
            std::unique_lock lock(wakeMutex_);
            // Waits until Run has begun before setting WorkPending for it.
            wake_.wait(lock, [&] { return loopStarted_.load(); });
        }
        ChangeState(WorkPending, 0);
    } catch (...) {
        workItem_.reset();
        lock_.Leave();
        throw;
    }
    // The pool thread takes its lock, and so starts the item, only once the caller has left it as
    // often as it entered it.
    lock_.Leave();
}

void TPCHostThread::QueueCall(std::function<void()> call) {
    {
        std::lock_guard lock(wakeMutex_);
        calls_.push_back(std::move(call));
    }
    wake_.notify_all();
    // A main host thread is also woken through the main-thread queue, if that queue has started.
    if (isMainThread_) {
        if (IMainThreadQueue* queue = MainThreadQueueIfStarted()) {
            queue->Wake();
        }
    }
}

void TPCHostThread::SetPendingCall(std::shared_ptr<IPCAPCHandler> handler) {
    // Only one pending call is allowed at a time; setting a second before RunPendingCall raises.
    if (pendingCall_) {
        throw EPCThreadUnhandledAPC("Previous APC not handled");
    }
    pendingCall_ = std::move(handler);
}

bool TPCHostThread::RunPendingCall() {
    if (!pendingCall_) {
        throw EPCThread("Unexpected APC");
    }
    // The slot is emptied before the handler runs, so the handler may set the next pending call.
    std::shared_ptr<IPCAPCHandler> handler = std::move(pendingCall_);
    pendingCall_.reset();
    return handler->HandleCall();
}

bool TPCHostThread::RunQueuedCalls() {
    bool ran = false;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(wakeMutex_);
            if (calls_.empty()) {
                return ran;
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        ran = true;
        call();
    }
}

bool TPCHostThread::HasQueuedCalls() const {
    std::lock_guard lock(wakeMutex_);
    return !calls_.empty();
}

bool TPCHostThread::WaitForCalls(std::int64_t milliseconds) {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                   [&] { return !calls_.empty() || interrupted_.load(); });
    // Cleared so that one Interrupt cuts short only the wait it arrived for, or the next wait if
    // none was running.
    interrupted_ = false;
    return !calls_.empty();
}

void TPCHostThread::Interrupt() {
    {
        std::lock_guard lock(wakeMutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

bool TPCHostThread::WaitUntil(const std::function<bool()>& condition, std::int64_t milliseconds) {
    std::unique_lock lock(wakeMutex_);
    // True when condition holds or terminate_ is set, false after the timeout. condition runs with
    // wakeMutex_ held, so it cannot take that mutex itself.
    const bool done = wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [&] { return condition() || terminate_.load(); });
    interrupted_ = false;
    return done;
}

void TPCHostThread::Stop() {
    if (!IsPoolThread()) {
        return;
    }
    if (std::this_thread::get_id() == threadId_) {
        throw EPCThread("A pool thread cannot stop itself");
    }
    if (!thread_.joinable()) {
        return;
    }
    if (!NotifierAlive()) {
        HardKill();
        return;
    }
    {
        std::lock_guard lock(wakeMutex_);
        terminate_ = true;
        // The queued RaiseTerminated wakes an idle thread and throws inside its IdleWait, ending
        // the loop at once; terminate_ also stops a loop that is between items.
        calls_.push_back(RaiseTerminated);
    }
    wake_.notify_all();
    {
        std::unique_lock lock(wakeMutex_);
        // EndLoop sets Finished only after the guest's Epilog, so the join below does not wait on
        // guest code.
        wake_.wait(lock, [&] { return (state_.load() & Finished) != 0; });
    }
    thread_.join();
}

void TPCHostThread::HardKill() {
    // A thread cannot be killed portably: it is told to end and left to do so on its own.
    {
        std::lock_guard lock(wakeMutex_);
        // abandoned_ stops the loop from calling the guest again: no Prolog, Execute or Epilog
        // runs after this point.
        abandoned_ = true;
        terminate_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.detach();
    }
}

void TPCHostThread::Run(std::shared_ptr<TPCHostThread> self) {
    {
        std::lock_guard lock(wakeMutex_);
        state_ = static_cast<std::uint8_t>(state_.load() | Started);
        loopStarted_ = true;
    }
    wake_.notify_all();
    // Blocks here while StartPoolThread's caller holds the lock, so the loop first goes idle only
    // after that caller's hand-over is done.
    lock_.Enter();
    ownLock_ = true;
    CurrentHostSlot.Host = self;
    CurrentHostSlot.Adopted = false;
    try {
        // RunLoop runs EndLoop on every path, so the catches here only decide that no error leaves
        // the thread.
        RunLoop();
    } catch (const EPCThreadTerminated&) {
        // The thread was stopped: it ends quietly.
    } catch (...) {
        // Any other error ends the thread; its state says Failed, and the pool replaces it.
    }
    CurrentHostSlot.Host.reset();
}

void TPCHostThread::RunLoop() {
    try {
        while (!terminate_) {
            ownLock_ = false;
            lock_.Leave();
            while (!terminate_ && (state_.load() & WorkPending) == 0) {
                IdleWait();
            }
            lock_.Enter();
            ownLock_ = true;
            // A stop that arrives with work pending drops the item: it is neither started nor
            // passed to the guest.
            if (terminate_) {
                ChangeState(0, WorkPending);
            }
            // Prolog runs once, before the first item on this thread. If it refuses, the item is
            // dropped and Failed is the only state left, so TryAcquire refuses the thread.
            if ((state_.load() & WorkPending) != 0 && !guestAccepted_ && !abandoned_) {
                guestAccepted_ = guest_->Prolog();
                if (!guestAccepted_) {
                    SetStateExactly(Failed);
                    workItem_.reset();
                }
            }
            if ((state_.load() & WorkPending) != 0) {
                ChangeState(Executing, WorkPending);
                RunWorkItem();
            }
        }
    } catch (...) {
        EndLoop();
        throw;
    }
    EndLoop();
}

void TPCHostThread::RunWorkItem() {
    // The local copy keeps the item alive through the cleanup below, which resets workItem_ first.
    std::shared_ptr<TPCExecuteProxy> item = workItem_;
    // TCleanup runs even when the guest throws. It drops the item, takes any result_ under
    // ResultLock and frees it only after that lock is released, then clears Executing.
    struct TCleanup {
        TPCHostThread& Host;
        ~TCleanup() {
            Host.workItem_.reset();
            std::shared_ptr<IPCResultParams> result;
            {
                std::lock_guard lock(ResultLock());
                result = std::move(Host.result_);
                Host.result_.reset();
            }
            Host.ChangeState(0, Executing);
        }
    } cleanup{*this};
    if (!abandoned_) {
        guest_->Execute(item);
    }
}

void TPCHostThread::IdleWait() {
    {
        std::unique_lock lock(wakeMutex_);
        wake_.wait(
            lock, [&] { return terminate_.load() || (state_.load() & WorkPending) != 0 || !calls_.empty(); });
    }
    RunQueuedCalls();
}

void TPCHostThread::EndLoop() {
    // An end without terminate_ means an error escaped the loop, so the thread is marked Failed
    // before Finished.
    if (!terminate_) {
        ChangeState(Failed, 0);
    }
    if (guestAccepted_ && !abandoned_) {
        try {
            guest_->Epilog();
        } catch (...) {
            // The thread ends all the same.
        }
    }
    ChangeState(Finished, 0);
    // ownLock_ tells whether the loop held lock_ when it ended; leaving the lock lets other
    // threads enter it.
    if (ownLock_) {
        ownLock_ = false;
        lock_.Leave();
    }
    CurrentHostSlot.Host.reset();
}

} // namespace vistrel
