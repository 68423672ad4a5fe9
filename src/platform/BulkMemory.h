#pragma once

#include <cstddef>

namespace vistrel::platform {

// One block of memory for a large store of many small texts or records, kept as long as its owner.
// A block of kHugePage bytes and more comes straight from the system, aligned to and advised for
// huge pages where the system offers them: the first touch of each 2 MiB then costs one page fault
// instead of 512, and on virtual machines a page fault can cost ten microseconds and more. Memory
// is taken from the system only where the block is used (in steps of 2 MiB when huge). Smaller
// blocks come from the allocator.
class TBulkBlock {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    TBulkBlock() = default;
    // At least `size` bytes, left as they are (not zeroed); a large size is rounded up to whole huge
    // pages, which Size() then gives. Throws std::bad_alloc when there is no memory for it.
    explicit TBulkBlock(std::size_t size);
    ~TBulkBlock();
    TBulkBlock(TBulkBlock&& other) noexcept;
    TBulkBlock& operator=(TBulkBlock&& other) noexcept;
    TBulkBlock(const TBulkBlock&) = delete;
    TBulkBlock& operator=(const TBulkBlock&) = delete;

    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Gives what lies beyond the first `used` bytes back to the system, for a block that will not
    // grow any more; a block from the allocator stays as it is.
    void ShrinkTo(std::size_t used) noexcept;

private:
    void Free() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    bool fromSystem_ = false;
};

// The bytes of large blocks taken straight from the system and not yet given back, for
// measurements: the allocator's own statistics do not see them.
std::size_t BulkBytesFromSystem();

} // namespace vistrel::platform
