#include "core/BulkStore.h"

#include <algorithm>
#include <cstdint>

namespace vistrel {

namespace {
constexpr std::size_t kSmallBlock = 64 * 1024;
constexpr std::size_t kLargestGrowth = 2 * platform::TBulkBlock::kHugePage;
} // namespace

TBulkStore::TBulkStore(std::size_t expected) : nextBlockSize_(std::max(expected, kSmallBlock)) {}

char* TBulkStore::Take(std::size_t size, std::size_t align) {
    std::size_t padding = (align - (reinterpret_cast<std::uintptr_t>(cursor_) & (align - 1))) & (align - 1);
    if (cursor_ == nullptr || size > room_ || padding > room_ - size) {
        // Blocks start at least 16-byte aligned.
        blocks_.emplace_back(std::max(nextBlockSize_, size));
        cursor_ = blocks_.back().Data();
        room_ = blocks_.back().Size();
        padding = 0;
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
