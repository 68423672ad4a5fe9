#include "core/BulkStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

struct Piece {
    char* at;
    std::size_t size;
    char fill;
};

// Pieces of every size and alignment, far more than expected and one larger than any block, keep
// their place and their bytes, also after the store has finished and taken more.
TEST(BulkStore, TakesAlignedRoomThatNeverMovesAcrossBlocks) {
    TBulkStore store(1000);
    std::vector<Piece> pieces;
    auto take = [&](std::size_t size, std::size_t align) {
        char* at = store.Take(size, align);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % align, 0u) << size << " aligned to " << align;
        const char fill = static_cast<char>('a' + pieces.size() % 26);
        std::memset(at, fill, size);
        pieces.push_back(Piece{at, size, fill});
    };
    const std::size_t alignments[] = {1, 8, 16};
    for (int i = 0; i < 30000; ++i) {
        take(static_cast<std::size_t>(1 + i % 37), alignments[i % 3]);
        if (i == 15000) {
            take(std::size_t{5} << 20, 8);
        }
    }
    store.Finish();
    // A store moved to a new owner keeps what it gave out and goes on giving.
    TBulkStore moved(std::move(store));
    store = std::move(moved);
    for (int i = 0; i < 100; ++i) {
        take(24, 8);
    }
    for (const Piece& piece : pieces) {
        ASSERT_EQ(std::string(piece.at, piece.size), std::string(piece.size, piece.fill));
    }
}

} // namespace
} // namespace vistrel
