#include "core/ChannelList.h"

#include "core/BulkStore.h"

#include <gtest/gtest.h>

#include <memory>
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
    std::size_t reserve; // 0: none
    int added;
    bool loaded; // texts in the list's shared storage instead of each channel's own
};

// Channels keep their address while others are added and removed, whatever the list does to
// store them, and a removed channel's storage serves the next one without disturbing the rest.
TEST(ChannelList, ChannelsKeepTheirAddressesThroughAdditionsAndRemovals) {
    const GrowthCase cases[] = {
        {"growing by itself", 0, 5000, false},          {"reserved exactly", 5000, 5000, false},
        {"reserved too little", 100, 5000, false},      {"loaded, growing by itself", 0, 5000, true},
        {"loaded, reserved exactly", 5000, 5000, true},
    };
    for (const GrowthCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        TChannelList list("test list");
        if (entry.reserve != 0) {
            list.Reserve(entry.reserve);
        }
        std::vector<const TChannel*> addresses;
        for (int i = 0; i < entry.added; ++i) {
            std::string link = "http://example.invalid/" + std::to_string(i);
            addresses.push_back(entry.loaded ? &list.AddLoaded(NameOf(i), link) : &list.Add(NameOf(i), link));
        }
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
        int survivor = 0;
        for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Items(i).Name(), expected[static_cast<size_t>(i)]) << "at " << i;
        }
        for (int i = 0; i < entry.added; ++i) {
            if (i % 3 != 0) {
                EXPECT_EQ(&list.Items(survivor), addresses[static_cast<size_t>(i)]);
                EXPECT_EQ(list.Items(survivor++).Link(), "http://example.invalid/" + std::to_string(i));
            }
        }
    }
}

// Texts of every size survive storage, also across the end of a block of shared storage, and a
// copy of a channel (as a new favourite is) keeps its texts after the list that held it is gone.
TEST(ChannelList, TextsStayWholeInStorageAndInCopies) {
    struct TextCase {
        const char* label;
        std::string name;
        std::string link;
    };
    const TextCase cases[] = {
        {"empty", "", ""},
        {"short", "A", "b"},
        {"with a zero byte", std::string("Na\0me", 6), "http://example.invalid/\xC3\xA9"},
        {"larger than any block", "Big", std::string(300 * 1024, 'x')},
    };
    // Thousands of small texts fill several blocks; the large one comes in the middle and last.
    std::vector<const TextCase*> added;
    for (int round = 0; round < 3000; ++round) {
        added.push_back(&cases[round % 3]);
        if (round == 1500) {
            added.push_back(&cases[3]);
        }
    }
    added.push_back(&cases[3]);

    std::vector<TChannel> copies;
    {
        TChannelList list("test list");
        for (const TextCase* entry : added) {
            list.AddLoaded(entry->name, entry->link);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(added.size()));
        for (int i = 0; i < list.Count(); ++i) {
            const TextCase& entry = *added[static_cast<size_t>(i)];
            SCOPED_TRACE(entry.label);
            ASSERT_EQ(list.Items(i).Name(), entry.name) << "at " << i;
            ASSERT_EQ(list.Items(i).Link(), entry.link) << "at " << i;
        }
        for (int i = 0; i < 4; ++i) {
            copies.push_back(list.Items(list.Count() - 4 + i));
        }
    }
    for (int i = 0; i < 4; ++i) {
        const TextCase& entry = *added[added.size() - 4 + static_cast<size_t>(i)];
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(copies[static_cast<size_t>(i)].Name(), entry.name);
        EXPECT_EQ(copies[static_cast<size_t>(i)].Link(), entry.link);
    }
}

// An assigned channel holds texts of its own: it outlives the list it was taken from, and
// assigning a channel to itself or over an older value leaves whole texts.
TEST(ChannelList, AssignedChannelsKeepTheirOwnTexts) {
    TChannel assigned("Old name", "http://old.invalid/");
    TChannel standalone("Own", "http://own.invalid/");
    {
        TChannelList list("test list");
        TChannel& loaded = list.AddLoaded("Loaded name", "http://loaded.invalid/");
        assigned = loaded;
        EXPECT_EQ(assigned.Name(), "Loaded name");
        EXPECT_NE(assigned.Name().data(), loaded.Name().data());
    }
    EXPECT_EQ(assigned.Name(), "Loaded name");
    EXPECT_EQ(assigned.Link(), "http://loaded.invalid/");

    const TChannel& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.Name(), "Loaded name");
    assigned = standalone;
    EXPECT_EQ(assigned.Name(), "Own");
    EXPECT_EQ(assigned.Link(), "http://own.invalid/");
}

TEST(ChannelList, RemovesOnlyTheVeryObjectAndOnlyOnce) {
    TChannelList list("test list");
    TChannel& first = list.Add("Same", "http://example.invalid/same");
    TChannel& second = list.Add("Same", "http://example.invalid/same");
    TChannel stranger("Same", "http://example.invalid/same");
    EXPECT_FALSE(list.Remove(stranger));
    EXPECT_TRUE(list.Remove(second));
    EXPECT_FALSE(list.Remove(second));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(&list.Items(0), &first);
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
}

// A channel keeps its texts' sizes in 32 bits (31 for the link): longer texts are refused before the
// list takes anything, and the list stays as it was. The views are never read, only measured.
TEST(ChannelList, TextsTooLongToKeepAreRefusedAndTheListStaysAsItWas) {
    const char text[] = "x";
    const std::string_view longName(text, std::size_t{1} << 32);
    const std::string_view longLink(text, std::size_t{1} << 31);
    const std::string_view longestLink(text, (std::size_t{1} << 31) - 1);
    EXPECT_THROW(TChannel(longName, "http://example.invalid/"), std::length_error);
    EXPECT_THROW(TChannel("Name", longLink), std::length_error);

    TChannelList list("test list");
    TChannel& kept = list.AddBorrowed("Kept", "http://example.invalid/kept");
    EXPECT_THROW(list.AddBorrowed("Name", longLink), std::length_error);
    EXPECT_THROW(list.AddBorrowed(longName, "http://example.invalid/"), std::length_error);
    TChannel& longest = list.AddBorrowed("Longest", longestLink);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(&list.Items(0), &kept);
    EXPECT_EQ(kept.Link(), "http://example.invalid/kept");
    EXPECT_EQ(longest.Link().size(), longestLink.size());
    EXPECT_EQ(longest.Link().data(), text);
}

// Lists read from one file share their storage: each keeps its channels, removed slots are used
// again, and a list that goes leaves the others' channels whole.
TEST(ChannelList, ListsSharingAStoreKeepTheirChannelsWhicheverGoesFirst) {
    auto store = std::make_shared<TBulkStore>(4096);
    auto first = std::make_unique<TChannelList>("first");
    TChannelList second("second");
    first->ShareStore(store);
    second.ShareStore(store);
    for (int i = 0; i < 2000; ++i) {
        first->AddLoaded(NameOf(i), "http://first.invalid/" + std::to_string(i));
        second.AddLoaded(NameOf(i), "http://second.invalid/" + std::to_string(i));
    }
    TChannel& own = second.Add("Own", "http://own.invalid/");
    ASSERT_TRUE(second.Remove(second.Items(5)));
    TChannel& again = second.AddLoaded("Again", "http://again.invalid/");
    store.reset();
    first.reset();

    ASSERT_EQ(second.Count(), 2001);
    EXPECT_EQ(second.Items(0).Link(), "http://second.invalid/0");
    EXPECT_EQ(second.Items(5).Name(), NameOf(6));
    EXPECT_EQ(second.Items(1998).Link(), "http://second.invalid/1999");
    EXPECT_EQ(own.Name(), "Own");
    EXPECT_EQ(&second.Items(2000), &again);
    EXPECT_EQ(again.Link(), "http://again.invalid/");
}

} // namespace
} // namespace vistrel
