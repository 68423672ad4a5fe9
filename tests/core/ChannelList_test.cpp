/*
 * Checks that TChannelList keeps each channel at the address Add returned while every third
 * channel is removed and 2000 more are added, with no Reserve, an exact Reserve and one too small,
 * and that survivors keep their order. A second test shows Remove matches by object identity,
 * succeeds once, and that Items throws out_of_range outside 0..Count()-1.
 */
#include "core/ChannelList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vistrel {
namespace {

std::string NameOf(int number) {
    return "Channel number " + std::to_string(number);
}

struct GrowthCase {
    const char* label;
    // With 0 the test leaves Reserve uncalled.
    std::size_t reserve; // 0: none
    int added;
};

// Channels keep their address while others are added and removed, whatever the list does to
// store them, and a removed channel's storage serves the next one without disturbing the rest.
TEST(ChannelList, ChannelsKeepTheirAddressesThroughAdditionsAndRemovals) {
    const GrowthCase cases[] = {
        {"growing by itself", 0, 5000},
        {"reserved exactly", 5000, 5000},
        {"reserved too little", 100, 5000},
    };
    for (const GrowthCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        TChannelList list("test list");
        if (entry.reserve != 0) {
            list.Reserve(entry.reserve);
        }
        std::vector<const TChannel*> addresses;
        for (int i = 0; i < entry.added; ++i) {
            addresses.push_back(&list.Add(NameOf(i), "http://example.invalid/" + std::to_string(i)));
        }
        // Removes indices 0, 3, 6, ...: of 5000 that is 1667, leaving 3333; with the 2000 added
        // next the list holds 5333.
        for (int i = 0; i < entry.added; i += 3) {
            ASSERT_TRUE(list.Remove(*addresses[static_cast<size_t>(i)]));
        }
        for (int i = entry.added; i < entry.added + 2000; ++i) {
            list.Add(NameOf(i), "");
        }

        std::vector<std::string> expected;
        for (int i = 0; i < entry.added; ++i) {
            if (i % 3 != 0) {
                expected.push_back(NameOf(i));
            }
        }
        for (int i = entry.added; i < entry.added + 2000; ++i) {
            expected.push_back(NameOf(i));
        }
        ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
        // Survivors of the first batch come before every later addition, so position survivor is
        // the i-th surviving original channel.
        int survivor = 0;
        for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Items(i).Name(), expected[static_cast<size_t>(i)]) << "at " << i;
        }
        for (int i = 0; i < entry.added; ++i) {
            if (i % 3 != 0) {
                EXPECT_EQ(&list.Items(survivor++), addresses[static_cast<size_t>(i)]);
            }
        }
    }
}

TEST(ChannelList, RemovesOnlyTheVeryObjectAndOnlyOnce) {
    TChannelList list("test list");
    TChannel& first = list.Add("Same", "http://example.invalid/same");
    TChannel& second = list.Add("Same", "http://example.invalid/same");
    // Equal in name and address but never added, so only an identity match could remove it.
    TChannel stranger("Same", "http://example.invalid/same");
    EXPECT_FALSE(list.Remove(stranger));
    EXPECT_TRUE(list.Remove(second));
    EXPECT_FALSE(list.Remove(second));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(&list.Items(0), &first);
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
}

} // namespace
} // namespace vistrel
