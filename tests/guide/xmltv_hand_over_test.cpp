/*
 * Checks the hand-over that takes channel and programme records on the calling thread and delivers
 * them to a sink on another thread. TargetSink turns each record into a tagged string, remembers
 * the delivering thread, and can throw at a chosen record. One test checks full, ordered delivery
 * for several counts; the other checks that the sink's exception comes back out on the calling
 * side.
 */
#include "guide/XmltvHandOver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace vistrel {
namespace {

// Records the order of arrival and the thread; fails at a chosen record.
class TargetSink : public IXmltvSink {
public:
    void Channel(TXmltvChannel&& channel) override { Take("C" + channel.Id); }
    void Programme(TXmltvProgramme&& programme) override { Take("P" + std::to_string(programme.Start)); }

    std::vector<std::string> Seen;
    std::thread::id Thread;
    // SIZE_MAX means never; otherwise the call that finds FailAt records already kept throws
    // instead of keeping its record, so Seen stops at FailAt entries.
    size_t FailAt = SIZE_MAX;

private:
    void Take(std::string record) {
        Thread = std::this_thread::get_id();
        if (Seen.size() == FailAt) {
            throw std::runtime_error("disk full");
        }
        Seen.push_back(std::move(record));
    }
};

TEST(XmltvHandOverTest, DeliversEverythingInOrderOnAnotherThread) {
    for (int count : {0, 1, 255, 256, 257, 5000}) {
        SCOPED_TRACE(count);
        TargetSink target;
        std::vector<std::string> expected;
        {
            TXmltvHandOver handOver(target);
            for (int i = 0; i < count; ++i) {
                // A channel every hundred programmes interleaves the two kinds: for count 257,
                // channels c0, c100 and c200 come just before programmes 0, 100 and 200.
                if (i % 100 == 0) {
                    handOver.Channel(TXmltvChannel{"c" + std::to_string(i), {}, {}});
                    expected.push_back("Cc" + std::to_string(i));
                }
                TXmltvProgramme programme;
                programme.Start = i;
                handOver.Programme(std::move(programme));
                expected.push_back("P" + std::to_string(i));
            }
            handOver.Finish();
            // Finish returns only when the target has everything.
            EXPECT_EQ(target.Seen, expected);
        }
        // With no records the sink is never called and Thread keeps its default value.
        if (count > 0) {
            EXPECT_NE(target.Thread, std::this_thread::get_id());
        }
    }
}

TEST(XmltvHandOverTest, TargetsErrorIsRaisedOnTheReadingSide) {
    for (size_t failAt : {size_t{0}, size_t{10}, size_t{3000}}) {
        SCOPED_TRACE(failAt);
        TargetSink target;
        target.FailAt = failAt;
        TXmltvHandOver handOver(target);
        bool raised = false;
        // The error may come out of a later Programme call or only out of Finish; the try covers
        // both.
        try {
            for (int i = 0; i < 5000; ++i) {
                TXmltvProgramme programme;
                programme.Start = i;
                handOver.Programme(std::move(programme));
            }
            handOver.Finish();
        } catch (const std::runtime_error& error) {
            raised = true;
            EXPECT_STREQ(error.what(), "disk full");
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(target.Seen.size(), failAt);
    }
}

} // namespace
} // namespace vistrel
