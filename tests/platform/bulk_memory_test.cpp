#include "platform/BulkMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace vistrel {
namespace {

using platform::BulkBytesFromSystem;
using platform::TBulkBlock;

constexpr std::size_t kHuge = TBulkBlock::kHugePage;

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Whether the page at `address` is mapped in this process at all.
bool IsMapped(const char* address) {
    unsigned char resident = 0;
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(PageSize() - 1));
    return mincore(page, PageSize(), &resident) == 0 || errno != ENOMEM;
}

// Small blocks come from the allocator at their size; large ones are whole huge pages on a huge
// page's boundary, counted while they exist. Every byte of each can be written and read back.
TEST(BulkMemoryTest, BlocksHoldTheirWholeSizeAndLargeOnesLieOnHugePages) {
    struct SizeCase {
        std::size_t asked;
        std::size_t expected;
    };
    const SizeCase cases[] = {
        {1, 1}, {kHuge - 1, kHuge - 1}, {kHuge, kHuge}, {kHuge + 1, 2 * kHuge}, {3 * kHuge + 5, 4 * kHuge},
    };
    for (const SizeCase& entry : cases) {
        SCOPED_TRACE(entry.asked);
        const std::size_t before = BulkBytesFromSystem();
        {
            TBulkBlock block(entry.asked);
            ASSERT_EQ(block.Size(), entry.expected);
            const bool large = entry.asked >= kHuge;
            EXPECT_EQ(BulkBytesFromSystem() - before, large ? entry.expected : 0);
            if (large) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % kHuge, 0u);
            }
            std::memset(block.Data(), 0x5A, block.Size());
            EXPECT_EQ(block.Data()[0], 0x5A);
            EXPECT_EQ(block.Data()[block.Size() - 1], 0x5A);
        }
        EXPECT_EQ(BulkBytesFromSystem(), before);
    }
}

// A finished store gives back what it left unused: the used bytes stay, the pages after them are
// no longer mapped, and a moved block frees its memory once, from its new owner.
TEST(BulkMemoryTest, ShrinkingGivesBackTheUnusedTailAndMovingFreesOnce) {
    const std::size_t before = BulkBytesFromSystem();
    TBulkBlock block(3 * kHuge);
    const std::size_t used = PageSize() + 10;
    std::memset(block.Data(), 'x', used);
    char* const start = block.Data();
    block.ShrinkTo(used);
    EXPECT_EQ(block.Size(), 2 * PageSize());
    EXPECT_EQ(block.Data(), start);
    EXPECT_EQ(BulkBytesFromSystem() - before, 2 * PageSize());
    EXPECT_EQ(std::string_view(block.Data(), used), std::string(used, 'x'));
    EXPECT_TRUE(IsMapped(start + 2 * PageSize() - 1));
    EXPECT_FALSE(IsMapped(start + 2 * PageSize()));
    EXPECT_FALSE(IsMapped(start + 3 * kHuge - 1));

    TBulkBlock moved(std::move(block));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(moved.Data(), start);
    TBulkBlock assigned(100);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Data(), start);
    assigned.ShrinkTo(0);
    EXPECT_EQ(assigned.Size(), PageSize());
    assigned = TBulkBlock();
    EXPECT_EQ(BulkBytesFromSystem(), before);

    // A block from the allocator keeps its size.
    TBulkBlock small(1000);
    small.ShrinkTo(10);
    EXPECT_EQ(small.Size(), 1000u);
}

} // namespace
} // namespace vistrel
