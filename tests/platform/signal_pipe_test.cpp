#include "platform/SignalPipe.h"

#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <vector>

namespace vistrel {
namespace {

volatile std::sig_atomic_t earlierHandlerCalls = 0;
void EarlierHandler(int) {
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

bool ReadEndReady(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

// The signals end up as bytes on the pipe instead of ending the process; once the pipe goes, the
// handling in force before is back.
TEST(SignalPipeTest, SignalsBecomeBytesOnThePipeAndTheEarlierHandlingComesBack) {
    struct sigaction earlier {};
    earlier.sa_handler = &EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGTERM, &earlier, &saved), 0);
    earlierHandlerCalls = 0;
    {
        platform::TSignalPipe pipe({SIGTERM, SIGINT});
        ASSERT_GE(pipe.ReadEnd(), 0);
        EXPECT_FALSE(ReadEndReady(pipe.ReadEnd()));
        EXPECT_TRUE(pipe.TakeSignals().empty());

        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(ReadEndReady(pipe.ReadEnd()));
        EXPECT_EQ(pipe.TakeSignals(), (std::vector<int>{SIGTERM, SIGINT}));
        EXPECT_FALSE(ReadEndReady(pipe.ReadEnd()));
        EXPECT_EQ(earlierHandlerCalls, 0);
    }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(earlierHandlerCalls, 1);
    ::sigaction(SIGTERM, &saved, nullptr);
}

} // namespace
} // namespace vistrel
