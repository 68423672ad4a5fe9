#include "threads/IPCClock.h"

#include <chrono>

namespace vistrel {

namespace {

class TSystemClock final : public IPCClock {
public:
    std::int64_t Counter() const override {
        return std::chrono::duration_cast<Steps>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::int64_t Frequency() const override { return Steps::period::den; }

    std::uint32_t TickCount() const override {
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<std::uint32_t>(milliseconds.count());
    }

private:
    // 10 MHz: fine enough for every wait, and coarse enough that the timer's 64-bit products stay
    // far from overflow.
    using Steps = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
};

} // namespace

const IPCClock& SystemClock() {
    static const TSystemClock clock;
    return clock;
}

} // namespace vistrel
