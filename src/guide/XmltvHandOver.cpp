/*
 * Moves records from the reading thread to a worker thread. Add fills a local batch, Send pushes
 * full batches into a bounded queue, and Run pops them and forwards each record to the target. One
 * mutex and one condition variable serve every wait. idle_ tells Finish when nothing is left in
 * flight. error_ carries the target's first exception back to the reader.
 */
#include "guide/XmltvHandOver.h"

namespace vistrel {

namespace {

// Large enough that the threads rarely meet at the lock, small enough to bound the memory held.
constexpr size_t kBatchSize = 256;
// At most 8 × 256 = 2048 records wait in the queue, besides one batch being filled and one being
// written.
constexpr size_t kQueuedBatches = 8;

} // namespace

// thread_ is the last member, so everything Run touches is built before the thread starts.
TXmltvHandOver::TXmltvHandOver(IXmltvSink& target) : target_(target), thread_([this] { Run(); }) {
    filling_.reserve(kBatchSize);
}

TXmltvHandOver::~TXmltvHandOver() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // The queue is dropped so Run sees closing_ and returns at once.
        queue_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void TXmltvHandOver::Channel(TXmltvChannel&& channel) {
    Add(std::move(channel));
}

void TXmltvHandOver::Programme(TXmltvProgramme&& programme) {
    Add(std::move(programme));
}

void TXmltvHandOver::Add(TRecord&& record) {
    filling_.push_back(std::move(record));
    if (filling_.size() >= kBatchSize) {
        Send();
    }
}

void TXmltvHandOver::Send() {
    std::unique_lock lock(mutex_);
    // Blocks while 8 batches wait; an error from the target also wakes it so it can throw.
    changed_.wait(lock, [this] { return queue_.size() < kQueuedBatches || error_; });
    RaiseTargetError();
    queue_.push_back(std::move(filling_));
    // Cleared so that Finish cannot mistake a pushed but unwritten batch for completion.
    idle_ = false;
    lock.unlock();
    changed_.notify_all();
    // Gives the moved-from vector a known empty state.
    filling_ = TBatch();
    filling_.reserve(kBatchSize);
}

void TXmltvHandOver::Finish() {
    if (!filling_.empty()) {
        Send();
    }
    std::unique_lock lock(mutex_);
    // An empty queue alone is not enough: the last batch may still be in the target.
    changed_.wait(lock, [this] { return (queue_.empty() && idle_) || error_; });
    RaiseTargetError();
}

void TXmltvHandOver::RaiseTargetError() {
    if (error_) {
        std::rethrow_exception(error_);
    }
}

void TXmltvHandOver::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (closing_) {
            return;
        }
        TBatch batch = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // Wakes a Send waiting on a full queue.
        changed_.notify_all();
        try {
            for (TRecord& record : batch) {
                if (auto* channel = std::get_if<TXmltvChannel>(&record)) {
                    target_.Channel(std::move(*channel));
                } else {
                    target_.Programme(std::move(std::get<TXmltvProgramme>(record)));
                }
            }
        } catch (...) {
            // After an error the thread keeps waiting until closing_. Send throws before queuing,
            // so nothing more arrives.
            lock.lock();
            error_ = std::current_exception();
            queue_.clear();
            idle_ = true;
            changed_.notify_all();
            continue;
        }
        lock.lock();
        // Stays busy when another batch came in during the write.
        idle_ = queue_.empty();
        changed_.notify_all();
    }
}

} // namespace vistrel
