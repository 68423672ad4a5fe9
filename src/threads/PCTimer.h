#pragma once

#include "threads/IPCClock.h"

#include <cstdint>
#include <mutex>

namespace vistrel {

// Elapsed time in milliseconds, microseconds or 100 ns units, read from the high-resolution counter
// but kept from running ahead of the tick clock: when the counter gets more than half a second ahead
// of the tick, the timer follows the tick. Safe to read from several threads.
class TPCTimer {
public:
    // UnitsSelector: 0 milliseconds, 1 microseconds, 2 and 3 hundred-nanosecond steps. Raises
    // Exception ("No High Resolution Timer support") when the clock has no counter frequency.
    TPCTimer(std::int32_t interval, int unitsSelector, const IPCClock& clock = SystemClock());

    // Restarts the timer: Elapsed is -Interval now and reaches 0 after Interval units.
    void SetInterval(std::int32_t interval);

    std::int64_t Elapsed();

private:
    // The tick clock as a 64-bit count of counter steps. The number of 32-bit wraps is the one that
    // puts the tick nearest to where the counter says it should be, so no wrap is missed however
    // long the timer goes unread.
    std::int64_t TickNow(std::int64_t counter);

    const IPCClock& clock_;
    const std::int64_t frequency_;
    std::int64_t unitsPerSecond_ = 1000;
    std::int64_t intervalCounts_ = 0;
    std::int64_t start_ = 0;
    std::int64_t tickBase_ = 0;
    std::int64_t lastTick_ = 0;
    std::int64_t lastCounter_ = 0;
    std::mutex mutex_;
};

} // namespace vistrel
