/*
 * Hands out memory by moving a cursor through the newest block, and opens a larger block when a
 * request does not fit. Older blocks stay where they are until the store dies, so pointers already
 * handed out stay valid. Finish trims the newest block and starts growth small again.
 */
#include "core/BulkStore.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vistrel {

namespace {
constexpr std::size_t kSmallBlock = 64 * 1024;
constexpr std::size_t kLargestGrowth = 2 * platform::TBulkBlock::kHugePage;
} // namespace

TBulkStore::TBulkStore(std::size_t expected) : nextBlockSize_(std::max(expected, kSmallBlock)) {}

TBulkStore::TBulkStore(TBulkStore&& other) noexcept
    : blocks_(std::move(other.blocks_)), cursor_(std::exchange(other.cursor_, nullptr)),
      room_(std::exchange(other.room_, 0)), nextBlockSize_(other.nextBlockSize_) {
    other.blocks_.clear();
}

TBulkStore& TBulkStore::operator=(TBulkStore&& other) noexcept {
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        cursor_ = std::exchange(other.cursor_, nullptr);
        room_ = std::exchange(other.room_, 0);
        nextBlockSize_ = other.nextBlockSize_;
    }
    return *this;
}

char* TBulkStore::Take(std::size_t size, std::size_t align) {
    // Bytes to skip up to the next multiple of align. With a cursor ending in 0x13 and align 8, (8
    // - 3) & 7 = 5; an aligned cursor gives (8 - 0) & 7 = 0.
    std::size_t padding = (align - (reinterpret_cast<std::uintptr_t>(cursor_) & (align - 1))) & (align - 1);
    // A null cursor makes the first call open a block, and size is checked against room_ before
    // room_ - size, so the subtraction cannot wrap.
    if (cursor_ == nullptr || size > room_ || padding > room_ - size) {
        // Blocks start at least 16-byte aligned.
        blocks_.emplace_back(std::max(nextBlockSize_, size));
        cursor_ = blocks_.back().Data();
        room_ = blocks_.back().Size();
        padding = 0;
        // Growth doubles from at least 64 KiB, as in 64, 128, 256 KiB, and stops at twice
        // platform::TBulkBlock::kHugePage.
        nextBlockSize_ = std::min(std::max(nextBlockSize_, kSmallBlock) * 2, kLargestGrowth);
    }
    char* taken = cursor_ + padding;
    cursor_ = taken + size;
    room_ -= padding + size;
    return taken;
}

void TBulkStore::Finish() {
    if (blocks_.empty()) {
        return;
    }
    blocks_.back().ShrinkTo(blocks_.back().Size() - room_);
    cursor_ = nullptr;
    room_ = 0;
    nextBlockSize_ = kSmallBlock;
}

} // namespace vistrel
