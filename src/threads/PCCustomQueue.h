#pragma once

#include "threads/PCObject.h"
#include "threads/PCQueueItemType.h"

#include <memory>

namespace vistrel {

// A first-in, first-out queue of fixed-size items in one ring buffer that keeps one slot empty,
// grows by a whole growth step when full and shrinks when it is about half empty, so that a queue
// that hovers around one size does not resize on every operation. No lock: its users serialise
// access.
class TPCCustomQueue : public TPCObject {
public:
    // Raises EQueueBadDataSize ("Datasize = %d") when ItemSize is not positive. A growth step below
    // 10 counts as 10. ItemType is needed for items with managed members; it must outlive the queue.
    TPCCustomQueue(int itemSize, int growthStep, const TPCQueueItemType* itemType = nullptr);
    ~TPCCustomQueue() override;
    TPCCustomQueue(const TPCCustomQueue&) = delete;
    TPCCustomQueue& operator=(const TPCCustomQueue&) = delete;

    // Makes room for one item at the tail and returns its slot (initialised when the queue has an
    // item type) for the caller to fill.
    void* Push();
    // Moves the oldest item into Item, which must hold an item of the queue's type (its old content
    // is released). Raises EQueueEmpty ("Queue is empty") and changes nothing when empty.
    void Pop(void* item);

    int Count() const;
    int FreeSlots() const { return Capacity() - Count(); }
    bool IsEmpty() const { return head_ == tail_; }
    bool IsFull() const;
    int Capacity() const { return length_ / itemSize_ - 1; }
    int GrowthStep() const { return growthStep_; }

    // Resizes the buffer so that exactly max(Count, growth step) slots are free; items keep their
    // order. When memory runs out the queue keeps its content and the error propagates.
    void SetFreeSlots(int count);

private:
    // Moves Bytes worth of items from the old buffer at From to the new one at To.
    void MoveItems(unsigned char* target, int to, int from, int bytes);

    std::unique_ptr<unsigned char[]> buffer_;
    int length_ = 0;
    int growthStep_ = 10;
    int tail_ = 0;
    int head_ = 0;
    int itemSize_ = 0;
    const TPCQueueItemType* itemType_ = nullptr;
};

} // namespace vistrel
