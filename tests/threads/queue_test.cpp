#include "threads/PCCustomQueue.h"
#include "threads/PCQueueErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

namespace vistrel {
namespace {

std::int32_t PopInt(TPCCustomQueue& Queue) {
    std::int32_t value = 0;
    Queue.Pop(&value);
    return value;
}

void PushInt(TPCCustomQueue& Queue, std::int32_t Value) {
    *static_cast<std::int32_t*>(Queue.Push()) = Value;
}

TEST(QueueTest, ItemSizeMustBePositive) {
    for (int size : {0, -4}) {
        SCOPED_TRACE(size);
        try {
            TPCCustomQueue queue(size, 10);
            FAIL() << "queue created";
        } catch (const EQueueBadDataSize& error) {
            EXPECT_EQ(std::string(error.what()), "Datasize = " + std::to_string(size));
        }
        EXPECT_THROW(TPCCustomQueue(size, 10), EQueue);
    }
}

// Capacity after each step: a new queue holds one growth step, a full queue grows by one step, and
// popping everything shrinks it back in steps to twice the growth step.
TEST(QueueTest, GrowsByStepsAndShrinksWhenAboutHalfEmpty) {
    struct Case {
        const char* Step;
        int PushesSoFar;
        int PopsSoFar;
        int Capacity;
        int FreeSlots;
    };
    const Case cases[] = {
        {"new", 0, 0, 10, 10},          {"ten pushes", 10, 0, 10, 0},    {"eleventh push", 11, 0, 20, 9},
        {"forty pushes", 40, 0, 40, 0}, {"twenty pops", 40, 20, 30, 10}, {"all popped", 40, 40, 20, 20},
    };
    for (int growthStep : {10, 3}) {
        SCOPED_TRACE(testing::Message() << "growth step " << growthStep);
        TPCCustomQueue queue(sizeof(std::int32_t), growthStep);
        EXPECT_EQ(queue.GrowthStep(), 10);
        int pushed = 0;
        int popped = 0;
        for (const Case& test : cases) {
            SCOPED_TRACE(test.Step);
            while (pushed < test.PushesSoFar) {
                PushInt(queue, pushed++);
            }
            while (popped < test.PopsSoFar) {
                EXPECT_EQ(PopInt(queue), popped++);
            }
            EXPECT_EQ(queue.Capacity(), test.Capacity);
            EXPECT_EQ(queue.FreeSlots(), test.FreeSlots);
            EXPECT_EQ(queue.Count(), pushed - popped);
        }
        EXPECT_TRUE(queue.IsEmpty());
    }
}

TEST(QueueTest, PopOnEmptyRaisesAndLeavesTheTargetAlone) {
    TPCCustomQueue queue(sizeof(std::int32_t), 10);
    PushInt(queue, 1);
    EXPECT_EQ(PopInt(queue), 1);
    std::int32_t target = 77;
    try {
        queue.Pop(&target);
        FAIL() << "popped from an empty queue";
    } catch (const EQueueEmpty& error) {
        EXPECT_STREQ(error.what(), "Queue is empty");
    }
    EXPECT_EQ(target, 77);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(QueueTest, SetFreeSlotsKeepsAtLeastOneGrowthStepFree) {
    struct Case {
        int Items;
        int Requested;
        int ExpectedFree;
    };
    const Case cases[] = {{0, 0, 10}, {5, 3, 10}, {5, 25, 25}, {30, 12, 12}, {30, -5, 10}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.Items << " items, asked " << test.Requested);
        TPCCustomQueue queue(sizeof(std::int32_t), 10);
        for (int i = 0; i < test.Items; ++i) {
            PushInt(queue, i);
        }
        queue.SetFreeSlots(test.Requested);
        EXPECT_EQ(queue.FreeSlots(), test.ExpectedFree);
        EXPECT_EQ(queue.Count(), test.Items);
        for (int i = 0; i < test.Items; ++i) {
            EXPECT_EQ(PopInt(queue), i);
        }
    }
}

// Random pushes and pops, with the content wrapping around the end of the buffer and the buffer
// growing and shrinking while it wraps, always agree with a simple double-ended queue.
TEST(QueueTest, KeepsFirstInFirstOutOrderThroughWrapsAndResizes) {
    std::mt19937 random(20240613);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TPCCustomQueue queue(sizeof(std::int32_t), 10);
        std::deque<std::int32_t> model;
        std::int32_t next = 0;
        for (int operation = 0; operation < 3000; ++operation) {
            // Phases of filling and draining, so the queue grows and shrinks many times.
            const bool filling = (operation / 150) % 2 == 0;
            const bool push = std::uniform_int_distribution<int>(0, 99)(random) < (filling ? 65 : 35);
            if (push || model.empty()) {
                PushInt(queue, next);
                model.push_back(next++);
            } else {
                ASSERT_EQ(PopInt(queue), model.front());
                model.pop_front();
            }
            ASSERT_EQ(queue.Count(), static_cast<int>(model.size()));
            ASSERT_GE(queue.FreeSlots(), 0);
            ASSERT_GE(queue.Capacity(), 10);
            ASSERT_EQ(queue.IsEmpty(), model.empty());
            ASSERT_EQ(queue.IsFull(), queue.FreeSlots() == 0);
        }
        while (!model.empty()) {
            ASSERT_EQ(PopInt(queue), model.front());
            model.pop_front();
        }
    }
}

TEST(QueueTest, GrowingWhileWrappedKeepsOrder) {
    TPCCustomQueue queue(sizeof(std::int32_t), 10);
    for (int i = 0; i < 8; ++i) {
        PushInt(queue, i);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PopInt(queue), i);
    }
    // Popping down to half grew the queue to 15 slots (one growth step free); items 6 and 7 sit at
    // slots 6 and 7, the next ones wrap to the start of the buffer, and the full queue then grows
    // while wrapped.
    EXPECT_EQ(queue.Capacity(), 15);
    for (int i = 8; i < 30; ++i) {
        PushInt(queue, i);
    }
    EXPECT_EQ(queue.Capacity(), 25);
    for (int i = 6; i < 30; ++i) {
        EXPECT_EQ(PopInt(queue), i);
    }
}

struct TManagedItem {
    std::shared_ptr<int> Reference;
    std::string Text;
};

TEST(QueueTest, ManagedItemsAreMovedAndReleasedCorrectly) {
    auto shared = std::make_shared<int>(5);
    const auto& type = TPCQueueItemType::Of<TManagedItem>();
    {
        TPCCustomQueue queue(sizeof(TManagedItem), 10, &type);
        for (int i = 0; i < 25; ++i) {
            auto* item = static_cast<TManagedItem*>(queue.Push());
            item->Reference = shared;
            item->Text = "item number " + std::to_string(i) + " with a text too long for small strings";
        }
        EXPECT_EQ(shared.use_count(), 26);

        // The caller's storage gives up what it held; the popped item's reference moves into it.
        auto other = std::make_shared<int>(9);
        TManagedItem target{other, "old"};
        for (int i = 0; i < 20; ++i) {
            queue.Pop(&target);
            EXPECT_EQ(target.Text,
                      "item number " + std::to_string(i) + " with a text too long for small strings");
        }
        EXPECT_EQ(other.use_count(), 1);
        EXPECT_EQ(shared.use_count(), 7); // ours, five queued and the one in target
        for (int i = 25; i < 40; ++i) {
            static_cast<TManagedItem*>(queue.Push())->Reference = shared;
        }
        EXPECT_EQ(shared.use_count(), 22);
    }
    // Destroying the queue released the twenty items still queued.
    EXPECT_EQ(shared.use_count(), 1);
}

} // namespace
} // namespace vistrel
