/*
 * Runs one background thread that moves notifications from registered per-thread queues to the
 * main thread. Producers push under lock_ and set pushed_. The thread then wakes and takes items
 * in turn across the queues. It appends each item to the shared TPosted deque and posts a call to
 * the main-thread queue. Each posted call, through DeliverNext, takes the oldest deque entry, so
 * delivery follows posting order although the call carries no item. Errors travel through the
 * exception queue and are rethrown on the main thread into the application handler.
 */
#include "threads/NotifierThread.h"

#include "threads/ApplicationException.h"
#include "threads/IMainThreadQueue.h"
#include "threads/IPCNotifyParams.h"
#include "threads/IPCNotifyProxy.h"
#include "threads/NotificationItemQueue.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreads.h"
#include "threads/PCThreadsModuleState.h"

#include <algorithm>
#include <deque>

namespace vistrel {

// Items posted to the main thread and not yet delivered. Each posted call delivers the oldest; the
// notifier's end empties it, so calls still on their way find nothing.
struct TNotifierThread::TPosted {
    std::mutex Mutex;
    std::deque<TNotificationItem> Items;
};

TNotifierThread::TNotifierThread(IMainThreadQueue& mainThreadQueue)
    : mainThreadQueue_(mainThreadQueue), posted_(std::make_shared<TPosted>()) {
    // The exception queue is created before the thread starts, so its registration through
    // AddQueue meets no competing thread.
    exceptionQueue_ = std::make_unique<TNotificationItemQueue>(10, *this);
    thread_ = std::thread(&TNotifierThread::Run, this);
    // Until the thread runs, the library could not wait for pool threads to end.
    std::unique_lock lock(lock_);
    // The predicate also covers the case where Run set running_ before this wait began.
    wake_.wait(lock, [&] { return running_; });
}

TNotifierThread::~TNotifierThread() {
    {
        std::lock_guard lock(lock_);
        // terminate_ is set under lock_, so Run cannot check the predicate and then sleep past it.
        terminate_ = true;
    }
    wake_.notify_all();
    // The join comes before queues_ is touched, so the thread no longer pops from those queues.
    thread_.join();
    {
        std::lock_guard lock(lock_);
        for (TNotificationItemQueue* queue : queues_) {
            // Cleared so that a queue destroyed later skips RemoveQueue on this notifier.
            queue->notifier_ = nullptr;
        }
        queues_.clear();
    }
    // Its notifier_ is already null, so its destructor only discards its own items.
    exceptionQueue_.reset();
    // The items are swapped out under the posted mutex and released when this local ends, outside
    // the lock. Main-thread calls still queued hold their own reference to TPosted and find it
    // empty.
    std::deque<TNotificationItem> undelivered;
    {
        std::lock_guard lock(posted_->Mutex);
        undelivered.swap(posted_->Items);
    }
}

void TNotifierThread::AddQueue(TNotificationItemQueue* queue) {
    std::lock_guard lock(lock_);
    queues_.push_back(queue);
    queue->notifier_ = this;
}

void TNotifierThread::RemoveQueue(TNotificationItemQueue* queue) {
    // Items are moved into this local and released after lock_ is dropped, so their destructors do
    // not run under the notifier lock.
    std::deque<TNotificationItem> discarded;
    {
        std::lock_guard lock(lock_);
        while (!queue->IsEmpty()) {
            queue->PopItem(discarded.emplace_back());
        }
        const auto found = std::find(queues_.begin(), queues_.end(), queue);
        if (found != queues_.end()) {
            // Keep serving the other queues in the same turn.
            if (static_cast<std::size_t>(found - queues_.begin()) < nextQueue_) {
                --nextQueue_;
            }
            queues_.erase(found);
        }
        queue->notifier_ = nullptr;
    }
}

void TNotifierThread::PushItem(TNotificationItemQueue* queue, const TNotificationItem& item) {
    {
        std::lock_guard lock(lock_);
        queue->PushItem(item);
        // pushed_ is set under the same lock as the push, so Run cannot clear it and sleep with
        // the item unseen.
        pushed_ = true;
    }
    wake_.notify_all();
}

void TNotifierThread::PushItem(TNotificationItemQueue* queue, TNotificationItem&& item) {
    {
        std::lock_guard lock(lock_);
        queue->PushItem(std::move(item));
        pushed_ = true;
    }
    wake_.notify_all();
}

int TNotifierThread::QueueCount() const {
    std::lock_guard lock(lock_);
    return static_cast<int>(queues_.size());
}

bool TNotifierThread::TakeNextItem(TNotificationItem& item) {
    std::lock_guard lock(lock_);
    // At most one full turn: each queue is looked at once, starting after the last one served, so
    // one busy queue cannot starve the others.
    const std::size_t count = queues_.size();
    for (std::size_t looked = 0; looked < count; ++looked) {
        // Removals can leave nextQueue_ past the end; it wraps to 0 here.
        if (nextQueue_ >= queues_.size()) {
            nextQueue_ = 0;
        }
        TNotificationItemQueue* queue = queues_[nextQueue_];
        ++nextQueue_;
        if (!queue->IsEmpty()) {
            queue->PopItem(item);
            return true;
        }
    }
    return false;
}

void TNotifierThread::Run() {
    SetNotifierAlive();
    // heartbeat_ is 1 before running_ is published, so the constructor returns with it already 1.
    heartbeat_ = 1;
    {
        std::lock_guard lock(lock_);
        running_ = true;
    }
    wake_.notify_all();
    for (;;) {
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [&] { return pushed_ || terminate_; });
            if (terminate_) {
                return;
            }
            // pushed_ is cleared before the drain. A push during the drain sets it again, so the
            // next wait returns at once even if that item was already taken.
            pushed_ = false;
        }
        // No yield between items: on Linux a yield under load can cost a whole time slice per
        // notification, and posting never keeps the main thread from running.
        TNotificationItem item;
        // TakeNextItem takes lock_ for one item at a time, so producers can push between items.
        while (TakeNextItem(item)) {
            Post(std::move(item));
            item = TNotificationItem{};
        }
        ++heartbeat_;
    }
}

void TNotifierThread::Post(TNotificationItem item) {
    {
        std::lock_guard lock(posted_->Mutex);
        posted_->Items.push_back(std::move(item));
    }
    // The call captures the shared TPosted rather than this, so it stays valid if the notifier is
    // destroyed before it runs.
    mainThreadQueue_.Post([posted = posted_] { DeliverNext(*posted); });
}

void TNotifierThread::DeliverNext(TPosted& posted) {
    TNotificationItem item;
    {
        std::lock_guard lock(posted.Mutex);
        // Empty once the notifier's destructor has taken the undelivered items.
        if (posted.Items.empty()) {
            return;
        }
        item = std::move(posted.Items.front());
        posted.Items.pop_front();
    }
    try {
        if (item.Error) {
            // Rethrown inside the try so it reaches the application handler like an error from a
            // notify handler.
            std::rethrow_exception(item.Error);
        }
        // Dropped when the producing queue, and with it its token, is gone.
        if (!item.Proxy || item.Producer.expired()) {
            return;
        }
        const TPCThreadNotifyEvent event = item.Proxy->GetNotifyEvent();
        if (event) {
            // The proxy object is also the parameters object. dynamic_pointer_cast yields null
            // when it does not implement IPCNotifyParams.
            event(item.Sender, std::dynamic_pointer_cast<IPCNotifyParams>(item.Proxy));
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

TNotifierThread& NotifierThread() {
    TNotifierThread* notifier = NotifierThreadIfStarted();
    if (notifier == nullptr) {
        throw EPCThread("The background-work library is not started");
    }
    return *notifier;
}

TNotifierThread* NotifierThreadIfStarted() {
    TPCThreadsModuleState* state = ModuleState();
    return state != nullptr ? state->Notifier.get() : nullptr;
}

void PostException(std::exception_ptr error) {
    TNotifierThread& notifier = NotifierThread();
    TNotificationItem item;
    item.Error = std::move(error);
    // Pushed into the notifier's own exception queue, so it is served in turn with the other
    // queues.
    notifier.PushItem(&notifier.ExceptionQueue(), std::move(item));
}

} // namespace vistrel
