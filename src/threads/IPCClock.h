#pragma once

#include <cstdint>

namespace vistrel {

// The two clocks the library's timer measures against: a high-resolution counter and a 32-bit
// millisecond tick that wraps after about 49.7 days. Tests give the timer a clock of their own to
// simulate a wrap or a drift.
class IPCClock {
public:
    virtual ~IPCClock() = default;
    virtual std::int64_t Counter() const = 0;
    // Counts of Counter per second; 0 means there is no high-resolution counter.
    virtual std::int64_t Frequency() const = 0;
    virtual std::uint32_t TickCount() const = 0;
};

// The machine's monotonic clock: a counter of 100 ns steps and the millisecond tick derived from it.
const IPCClock& SystemClock();

} // namespace vistrel
