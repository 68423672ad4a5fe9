/*
 * Tests a timer built on an IPCClock, which supplies a high-resolution counter with its frequency
 * and a 32-bit millisecond tick. A fake clock moves both by hand to check the start value, the
 * units chosen by the selector, the refusal of a bad clock or selector, continuity across tick
 * wraps, and following the tick when the counter runs ahead. The last tests use the machine's
 * clock, including readers on several threads.
 */
#include "threads/Exception.h"
#include "threads/PCTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

// A clock the test moves by hand; the counter runs at 10 MHz like the machine's.
class TFakeClock : public IPCClock {
public:
    // Ten thousand counts per millisecond give a Frequency of ten million per second.
    static constexpr std::int64_t CountsPerMillisecond = 10'000;

    std::int64_t Counter() const override { return counter; }
    std::int64_t Frequency() const override { return frequency; }
    std::uint32_t TickCount() const override { return tick; }

    // Both clocks move together.
    void Advance(std::int64_t Milliseconds) {
        counter += Milliseconds * CountsPerMillisecond;
        // The tick is advanced through unsigned arithmetic, so large steps wrap it modulo 2^32 as
        // a real 32-bit tick wraps.
        tick = static_cast<std::uint32_t>(tick + static_cast<std::uint64_t>(Milliseconds));
    }

    // Nonzero start values check that the timer measures from its own start, not from zero.
    std::int64_t counter = 123'456'789;
    std::int64_t frequency = 1000 * CountsPerMillisecond;
    std::uint32_t tick = 5'000'000;
};

TEST(TimerTest, StartsAtMinusTheIntervalAndCountsInItsUnits) {
    struct Case {
        std::int32_t Interval;
        int Selector;
        std::int64_t AdvanceMilliseconds;
        std::int64_t Expected;
    };
    // A timer starts at minus its interval, in its own units, so interval 500 reads -500 at once
    // and 750 after 1250 ms. Selector 0 counts milliseconds, selector 1 counts 1000 per
    // millisecond, and selectors 2 and 3 count 10000 per millisecond. With interval 250 and
    // selector 1, one millisecond gives 1000 - 250 = 750. A negative interval, such as -40, starts
    // above zero.
    const Case cases[] = {
        {0, 0, 0, 0},       {500, 0, 0, -500},
        {0, 0, 1000, 1000}, {500, 0, 1250, 750},
        {0, 1, 3, 3000},    {250, 1, 1, 750},
        {0, 2, 2, 20'000},  {0, 3, 2, 20'000},
        {-40, 0, 10, 50},   {0, 0, 86'400'000, 86'400'000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << test.Interval << ", selector " << test.Selector
                                        << ", after " << test.AdvanceMilliseconds << " ms");
        TFakeClock clock;
        TPCTimer timer(test.Interval, test.Selector, clock);
        clock.Advance(test.AdvanceMilliseconds);
        EXPECT_EQ(timer.Elapsed(), test.Expected);
    }
}

// After 700 ms the timer reads 700. SetInterval(100) restarts it at -100, and 100 ms later it
// reads 0.
TEST(TimerTest, SetIntervalRestartsTheTimer) {
    TFakeClock clock;
    TPCTimer timer(0, 0, clock);
    clock.Advance(700);
    EXPECT_EQ(timer.Elapsed(), 700);
    timer.SetInterval(100);
    EXPECT_EQ(timer.Elapsed(), -100);
    clock.Advance(100);
    EXPECT_EQ(timer.Elapsed(), 0);
}

// A clock reporting zero frequency makes the constructor throw with this message. Selectors
// outside 0 to 3, such as 4 or -1, also throw.
TEST(TimerTest, BadClockOrUnitsAreRefused) {
    TFakeClock clock;
    clock.frequency = 0;
    try {
        TPCTimer timer(0, 0, clock);
        FAIL() << "a timer without counter frequency was created";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "No High Resolution Timer support");
    }
    TFakeClock good;
    EXPECT_THROW(TPCTimer(0, 4, good), Exception);
    EXPECT_THROW(TPCTimer(0, -1, good), Exception);
}

// The 32-bit tick wraps after about 49.7 days of uptime; elapsed time must not jump there, also
// when the timer is read seldom or the tick wraps more than once.
TEST(TimerTest, StaysContinuousAcrossTickWraps) {
    struct Case {
        const char* Name;
        std::uint32_t StartTick;
        std::vector<std::int64_t> Steps; // milliseconds between reads
    };
    // The wrap is 2^32 milliseconds, so steps of a third or a half of it carry the tick across the
    // wrap within one or a few reads.
    const std::int64_t wrap = std::int64_t{1} << 32;
    const Case cases[] = {
        {"small steps across one wrap", 0xFFFFFF00u, {100, 100, 100, 100, 100}},
        {"wrap between two reads far apart", 0xFFFFFF00u, {wrap / 2, wrap / 3, 1000}},
        {"two wraps", 0xF0000000u, {wrap / 3, wrap / 3, wrap / 3, wrap / 3, wrap / 3, wrap / 3, 5}},
        {"a wrap passed while the timer went unread for almost 50 days", 0x80000000u, {wrap - 10, 20}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TFakeClock clock;
        clock.tick = test.StartTick;
        TPCTimer timer(0, 0, clock);
        std::int64_t expected = 0;
        // The expected value is the running total of the steps, so any jump at a wrap shows up as
        // a mismatch.
        for (std::int64_t step : test.Steps) {
            clock.Advance(step);
            expected += step;
            EXPECT_EQ(timer.Elapsed(), expected);
        }
    }
}

TEST(TimerTest, FollowsTheTickWhenTheCounterRunsAheadByMoreThanHalfASecond) {
    // When the counter gains more than 500 ms over the tick between reads, Elapsed follows the
    // tick instead. After 1000 ms on both clocks, a counter jump of 2000 or 501 still reads 1000,
    // while a jump of exactly 500 is kept as 1500. A counter that falls 2000 ms behind is followed
    // to -1000.
    struct Case {
        const char* Name;
        std::int64_t CounterJumpMilliseconds;
        std::int64_t ExpectedAfterJump;
    };
    const Case cases[] = {
        {"two seconds ahead: corrected", 2000, 1000},
        {"just over half a second ahead: corrected", 501, 1000},
        {"half a second ahead: kept", 500, 1500},
        {"behind: kept", -2000, -1000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TFakeClock clock;
        TPCTimer timer(0, 0, clock);
        clock.Advance(1000);
        EXPECT_EQ(timer.Elapsed(), 1000);
        clock.counter += test.CounterJumpMilliseconds * TFakeClock::CountsPerMillisecond;
        EXPECT_EQ(timer.Elapsed(), test.ExpectedAfterJump);
        // From here on both clocks agree again and elapsed time moves with them.
        clock.Advance(250);
        EXPECT_EQ(timer.Elapsed(), test.ExpectedAfterJump + 250);
    }
}

TEST(TimerTest, SystemClockCountsMilliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto before = Clock::now();
    TPCTimer timer(0, 0);
    const std::int64_t first = timer.Elapsed();
    // The timer has just started, so its first reading lies from 0 up to under a second.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    // Wait until the machine's clock has moved 60 ms, then compare with what it says.
    while (Clock::now() - before < std::chrono::milliseconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::int64_t second = timer.Elapsed();
    const auto measured =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count();
    EXPECT_GE(second, 59);
    // The reading is at least 59 and at most the elapsed time measured with steady_clock plus one,
    // which allows for rounding.
    EXPECT_LE(second, measured + 1);

    TPCTimer withInterval(500, 0);
    // An interval of 500 starts near -500, so a reading of at most -400 leaves room for a slow
    // machine.
    EXPECT_LE(withInterval.Elapsed(), -400);
}

// Four threads each take 20000 readings with selector 1. Any reading lower than the same thread's
// previous reading sets the flag.
TEST(TimerTest, ReadersOnSeveralThreadsSeeTimeGoForward) {
    TPCTimer timer(0, 1);
    std::vector<std::thread> readers;
    std::atomic<bool> backwards{false};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            std::int64_t last = timer.Elapsed();
            for (int n = 0; n < 20'000; ++n) {
                const std::int64_t now = timer.Elapsed();
                if (now < last) {
                    backwards = true;
                }
                last = now;
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_FALSE(backwards);
}

} // namespace
} // namespace vistrel
