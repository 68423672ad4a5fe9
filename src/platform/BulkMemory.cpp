#include "platform/BulkMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace vistrel::platform {

namespace {
std::atomic<std::size_t> bytesFromSystem{0};

// A region of `size` bytes (a multiple of kHugePage) that starts on a huge page's boundary: more is
// mapped, and what lies before and after the aligned part is given back at once.
char* MapAligned(std::size_t size) {
    const std::size_t mapped = size + TBulkBlock::kHugePage;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = (begin + TBulkBlock::kHugePage - 1) & ~(TBulkBlock::kHugePage - 1);
    if (aligned > begin) {
        munmap(start, aligned - begin);
    }
    const std::uintptr_t end = begin + mapped;
    if (end > aligned + size) {
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    auto* data = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block works the same, a page at a time.
    madvise(data, size, MADV_HUGEPAGE);
#endif
    return data;
}
} // namespace

TBulkBlock::TBulkBlock(std::size_t size) {
    if (size < kHugePage) {
        data_ = new char[size];
        size_ = size;
        return;
    }
    if (size > SIZE_MAX - 2 * kHugePage) {
        throw std::bad_alloc();
    }
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    data_ = MapAligned(rounded);
    size_ = rounded;
    fromSystem_ = true;
    bytesFromSystem.fetch_add(rounded, std::memory_order_relaxed);
}

TBulkBlock::~TBulkBlock() {
    Free();
}

TBulkBlock::TBulkBlock(TBulkBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      fromSystem_(std::exchange(other.fromSystem_, false)) {}

TBulkBlock& TBulkBlock::operator=(TBulkBlock&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fromSystem_ = std::exchange(other.fromSystem_, false);
    }
    return *this;
}

void TBulkBlock::Free() noexcept {
    if (data_ == nullptr) {
        return;
    }
    if (fromSystem_) {
        munmap(data_, size_);
        bytesFromSystem.fetch_sub(size_, std::memory_order_relaxed);
    } else {
        delete[] data_;
    }
    data_ = nullptr;
    size_ = 0;
    fromSystem_ = false;
}

void TBulkBlock::ShrinkTo(std::size_t used) noexcept {
    if (!fromSystem_ || used >= size_) {
        return;
    }
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t kept = (used + page - 1) / page * page;
    if (kept >= size_) {
        return;
    }
    // A block always keeps a page, so that it is never empty while it holds an address.
    const std::size_t keptAtLeast = kept == 0 ? page : kept;
    munmap(data_ + keptAtLeast, size_ - keptAtLeast);
    bytesFromSystem.fetch_sub(size_ - keptAtLeast, std::memory_order_relaxed);
    size_ = keptAtLeast;
}

std::size_t BulkBytesFromSystem() {
    return bytesFromSystem.load(std::memory_order_relaxed);
}

} // namespace vistrel::platform
