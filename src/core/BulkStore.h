#pragma once

#include "platform/BulkMemory.h"

#include <cstddef>
#include <vector>

namespace vistrel {

// Storage that the lists read from one file share: their channels and the channels' texts, back to
// back in large blocks that never move and can lie on huge pages (see platform::TBulkBlock). All of
// it is freed with the store, which the lists hold together. One thread at a time uses it.
class TBulkStore {
public:
    // `expected`: about how many bytes the store will hold, such as the size of the file read; the
    // first block takes that much room, which costs memory only where it is used.
    explicit TBulkStore(std::size_t expected);
    TBulkStore(const TBulkStore&) = delete;
    TBulkStore& operator=(const TBulkStore&) = delete;
    // What was taken keeps its place; the store moved from is left empty.
    TBulkStore(TBulkStore&& other) noexcept;
    TBulkStore& operator=(TBulkStore&& other) noexcept;

    // `size` bytes, not zeroed, aligned to `align` (a power of two up to 16). Throws std::bad_alloc
    // when there is no memory for them.
    char* Take(std::size_t size, std::size_t align = 1);
    // Gives what the last block left unused back to the system once the reading has ended; what is
    // taken later comes from new, small blocks.
    void Finish();

private:
    std::vector<platform::TBulkBlock> blocks_;
    char* cursor_ = nullptr;
    std::size_t room_ = 0;
    std::size_t nextBlockSize_;
};

} // namespace vistrel
