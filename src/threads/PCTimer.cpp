/*
 * Turns the high-resolution counter into elapsed time in the chosen units, checked against the
 * 32-bit millisecond tick clock. The constructor records a first counter and tick pair, then
 * SetInterval sets the start so that Elapsed begins at minus the interval. TickNow extends the
 * tick across wraps and refreshes that pair; it runs under the mutex from both SetInterval and
 * Elapsed.
 */
#include "threads/PCTimer.h"

#include "threads/Exception.h"

namespace vistrel {

namespace {

// Value * Numerator / Denominator truncated toward zero, as if the product were formed first, but
// without overflowing while the result itself fits.
std::int64_t MultiplyDivide(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    // Example: value 25, numerator 1000, denominator 10 gives whole 2 and rest 5, so the result is
    // 2000 + 500 = 2500, the same as 25000 / 10 without forming 25000.
    const std::int64_t whole = value / denominator;
    const std::int64_t rest = value % denominator;
    return whole * numerator + rest * numerator / denominator;
}

std::int64_t UnitsPerSecond(int selector) {
    switch (selector) {
    case 0:
        return 1'000;
    case 1:
        return 1'000'000;
    case 2:
    case 3:
        return 10'000'000;
    default:
        throw Exception("Invalid timer units " + std::to_string(selector));
    }
}

// One full wrap of the 32-bit tick count.
constexpr std::int64_t TickRange = std::int64_t{1} << 32;

} // namespace

TPCTimer::TPCTimer(std::int32_t interval, int unitsSelector, const IPCClock& clock)
    : clock_(clock), frequency_(clock.Frequency()) {
    if (frequency_ <= 0) {
        throw Exception("No High Resolution Timer support");
    }
    unitsPerSecond_ = UnitsPerSecond(unitsSelector);
    lastCounter_ = clock_.Counter();
    lastTick_ = clock_.TickCount();
    SetInterval(interval);
}

std::int64_t TPCTimer::TickNow(std::int64_t counter) {
    const std::int64_t tick = clock_.TickCount();
    const std::int64_t predicted = lastTick_ + MultiplyDivide(counter - lastCounter_, 1000, frequency_);
    // Adding half a range before dividing rounds to the nearest wrap count. Example: lastTick_ is
    // 4294967000 and the counter says 600 ms passed, so predicted is 4294967600. If the tick reads
    // 304 after wrapping, offset = 4294967600 - 304 + 2147483648 = 6442450944, which divides to 1
    // wrap, so lastTick_ becomes 4294967600.
    const std::int64_t offset = predicted - tick + TickRange / 2;
    // Floor division, also for a negative offset, where C++ division would round toward zero.
    const std::int64_t wraps = offset >= 0 ? offset / TickRange : -((-offset + TickRange - 1) / TickRange);
    lastTick_ = wraps * TickRange + tick;
    lastCounter_ = counter;
    // Returned in counter steps so that Elapsed can compare it directly with counter differences.
    return MultiplyDivide(lastTick_, frequency_, 1000);
}

void TPCTimer::SetInterval(std::int32_t interval) {
    std::lock_guard lock(mutex_);
    intervalCounts_ = MultiplyDivide(interval, frequency_, unitsPerSecond_);
    const std::int64_t counter = clock_.Counter();
    start_ = counter + intervalCounts_;
    tickBase_ = TickNow(counter) + intervalCounts_;
}

std::int64_t TPCTimer::Elapsed() {
    std::lock_guard lock(mutex_);
    const std::int64_t counter = clock_.Counter();
    const std::int64_t tick = TickNow(counter);
    // How far the counter has run ahead of the tick since the last restart. Only a lead of more
    // than half a second (frequency_ / 2 steps) moves the start forward; a counter that lags
    // behind the tick is left alone.
    const std::int64_t drift = (counter - start_) - (tick - tickBase_);
    if (drift > frequency_ / 2) {
        start_ += drift;
    }
    return MultiplyDivide(counter - start_, unitsPerSecond_, frequency_);
}

} // namespace vistrel
