/*
 * A ring buffer of raw bytes. head_ and tail_ are byte offsets that are equal when the queue is
 * empty, and one slot always stays unused so that a full queue differs from an empty one. Push and
 * Pop advance the offsets and wrap them at length_. Both may resize through SetFreeSlots, which
 * copies the items into a new block and relocates them through the item type when there is one.
 */
#include "threads/PCCustomQueue.h"

#include "threads/PCQueueErrors.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vistrel {

namespace {

constexpr int kMinimumGrowthStep = 10;

} // namespace

TPCCustomQueue::TPCCustomQueue(int itemSize, int growthStep, const TPCQueueItemType* itemType)
    : itemType_(itemType) {
    if (itemSize <= 0) {
        throw EQueueBadDataSize("Datasize = " + std::to_string(itemSize));
    }
    itemSize_ = itemSize;
    growthStep_ = std::max(growthStep, kMinimumGrowthStep);
    // One spare slot: items of 8 bytes with growth step 10 give 88 bytes and a capacity of 10.
    length_ = (growthStep_ + 1) * itemSize_;
    buffer_.reset(new unsigned char[static_cast<std::size_t>(length_)]);
}

TPCCustomQueue::~TPCCustomQueue() {
    if (itemType_ != nullptr) {
        // Items not popped are finalised from head to tail, wrapping at the end of the buffer.
        while (!IsEmpty()) {
            itemType_->Finalize(buffer_.get() + head_);
            head_ += itemSize_;
            if (head_ == length_) {
                head_ = 0;
            }
        }
    }
}

int TPCCustomQueue::Count() const {
    // Example: length 88, head 72 and tail 16 give 88 + 16 - 72 = 32 bytes, which is 4 items of 8
    // bytes.
    const int bytes = tail_ >= head_ ? tail_ - head_ : length_ + tail_ - head_;
    return bytes / itemSize_;
}

bool TPCCustomQueue::IsFull() const {
    if (tail_ == length_ - itemSize_) {
        return head_ == 0;
    }
    return tail_ + itemSize_ == head_;
}

void* TPCCustomQueue::Push() {
    if (IsFull()) {
        // Full means no free slot, so this leaves exactly one growth step free.
        SetFreeSlots(FreeSlots() + growthStep_);
    }
    unsigned char* slot = buffer_.get() + tail_;
    if (itemType_ != nullptr) {
        itemType_->Initialize(slot);
    }
    tail_ += itemSize_;
    if (tail_ == length_) {
        tail_ = 0;
    }
    return slot;
}

void TPCCustomQueue::Pop(void* item) {
    if (IsEmpty()) {
        throw EQueueEmpty("Queue is empty");
    }
    unsigned char* slot = buffer_.get() + head_;
    if (itemType_ != nullptr) {
        // The item's references pass to the caller; the slot goes back to raw memory.
        itemType_->MoveAssign(item, slot);
        itemType_->Finalize(slot);
    } else {
        std::memcpy(item, slot, static_cast<std::size_t>(itemSize_));
    }
    head_ += itemSize_;
    if (head_ == length_) {
        head_ = 0;
    }
    const int free = FreeSlots();
    const int count = Count();
    // Shrinks once the free space matches the item count. With capacity 30 and 15 items left, this
    // calls SetFreeSlots(5), which is raised to 10, so five slots go and capacity becomes 25.
    if (free == count || (free == count + 1 && free >= growthStep_)) {
        SetFreeSlots(free - growthStep_);
    }
}

void TPCCustomQueue::MoveItems(unsigned char* target, int to, int from, int bytes) {
    if (bytes <= 0) {
        return;
    }
    if (itemType_ == nullptr) {
        std::memcpy(target + to, buffer_.get() + from, static_cast<std::size_t>(bytes));
        return;
    }
    for (int offset = 0; offset < bytes; offset += itemSize_) {
        itemType_->Relocate(target + to + offset, buffer_.get() + from + offset);
    }
}

void TPCCustomQueue::SetFreeSlots(int count) {
    const int target = std::max(count, growthStep_);
    const int free = FreeSlots();
    if (free == target) {
        return;
    }
    const bool wraps = tail_ < head_;
    int newLength = 0;
    int newHead = head_;
    int newTail = tail_;
    int upperShift = 0; // where the items from head onward move
    if (free < target) {
        const int grow = (target - free) * itemSize_;
        newLength = length_ + grow;
        // A wrapped queue has its gap between tail and head, so the upper part moves up by the
        // added bytes and the new space joins that gap.
        if (wraps) {
            upperShift = grow;
            newHead = head_ + grow;
        }
    } else {
        const int shrink = (free - target) * itemSize_;
        // Items move down by at most head_ bytes, so never below offset zero; when the queue
        // wraps, only the upper part moves and tail stays.
        const int down = std::min(shrink, head_);
        newLength = length_ - shrink;
        upperShift = -down;
        newHead = head_ - down;
        if (!wraps) {
            newTail = tail_ - down;
        }
    }
    // A new block holds the result, so a failed allocation leaves the queue as it was.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(newLength)]);
    if (wraps) {
        MoveItems(buffer.get(), 0, 0, tail_);
        MoveItems(buffer.get(), head_ + upperShift, head_, length_ - head_);
    } else {
        MoveItems(buffer.get(), head_ + upperShift, head_, tail_ - head_);
    }
    buffer_ = std::move(buffer);
    length_ = newLength;
    head_ = newHead;
    tail_ = newTail;
}

} // namespace vistrel
