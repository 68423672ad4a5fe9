#include "presenters/ChannelNameIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vistrel;

namespace {

// Names whose lengths lie around the 16 bytes looked at in one step, with texts that stand at the
// start, across the steps' bounds and at the end, with near misses (first and last byte right,
// middle wrong, also past the first 16 bytes), repeated first bytes, bytes beyond ASCII and a name that ends the copied names.
std::vector<std::string> TestNames() {
    std::vector<std::string> names{"",
                                   "a",
                                   "ab",
                                   "aaab",
                                   "Channel 1 HD",
                                   "Channel 12 HD",
                                   "Chanel 1",
                                   "ChXnnel 1",
                                   "Télé Bleu",
                                   "\xC3\xA9t\xC3\xA9 \xFF\x80",
                                   "News Channel Twenty-Four",
                                   "News Channel TwentX-Four"};
    for (const std::size_t length : {15, 16, 17, 31, 32, 33, 40}) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) {
            name += static_cast<char>('a' + (i * 7) % 5);
        }
        names.push_back(name);
        name.replace(length - 3, 3, "xyz");
        names.push_back(name);
        name.replace(length / 2 - 1, 4, "Zebr");
        names.push_back(name);
    }
    names.push_back("the last one ends the copied names: Zebra");
    return names;
}

// Every text worth asking for: each piece of each name up to 20 bytes, and some that are nowhere.
std::vector<std::string> TestTexts(const std::vector<std::string>& names) {
    std::vector<std::string> texts{"Zebraa", "xyzz", "Channel 1 HDX", "\xFF", "\x80\x80", "bleu",
                                   std::string(18, 'a')};
    for (const std::string& name : names) {
        for (std::size_t start = 0; start < name.size(); ++start) {
            for (std::size_t length = 1; length <= 20 && start + length <= name.size(); ++length) {
                texts.push_back(name.substr(start, length));
            }
        }
    }
    return texts;
}

class ChannelNameIndexTest : public testing::Test {
protected:
    ChannelNameIndexTest() : names_(TestNames()) {
        for (const std::string& name : names_) {
            channels_.push_back(std::make_unique<TChannel>(name, "http://stream.example/"));
        }
    }

    // The positions whose names hold the text, among the given ones, the plain way.
    std::vector<std::uint32_t> Expected(const std::string& text, const std::vector<std::uint32_t>& among) const {
        std::vector<std::uint32_t> found;
        for (const std::uint32_t position : among) {
            if (names_[position].find(text) != std::string::npos) {
                found.push_back(position);
            }
        }
        return found;
    }

    std::vector<std::string> names_;
    std::vector<std::unique_ptr<TChannel>> channels_;
};

} // namespace

TEST_F(ChannelNameIndexTest, FindsWhatAPlainSearchOfEachNameFinds) {
    // The copy limit falls within the names too: the later ones are read from their channels.
    for (const std::size_t copyLimit : {std::size_t{0xFFFFFFFFu}, std::size_t{60}}) {
        SCOPED_TRACE(copyLimit);
        TChannelNameIndex index(copyLimit);
        for (const auto& channel : channels_) {
            index.Add(*channel);
        }
        index.Finish();
        ASSERT_EQ(index.Count(), channels_.size());
        std::vector<std::uint32_t> all;
        std::vector<std::uint32_t> everyOther;
        for (std::uint32_t position = 0; position < channels_.size(); ++position) {
            EXPECT_EQ(index.Channel(position), channels_[position].get());
            all.push_back(position);
            if (position % 2 == 1) {
                everyOther.push_back(position);
            }
        }
        for (const std::string& text : TestTexts(names_)) {
            SCOPED_TRACE(text);
            EXPECT_EQ(index.Find(text), Expected(text, all));
            EXPECT_EQ(index.FindAmong(text, everyOther), Expected(text, everyOther));
        }
    }
}

TEST_F(ChannelNameIndexTest, ChannelsAddedAfterASearchAreFoundAndAClearedIndexHoldsNone) {
    TChannelNameIndex index;
    index.Add(*channels_[4]);
    index.Finish();
    EXPECT_EQ(index.Find("Channel"), std::vector<std::uint32_t>{0});
    index.Add(*channels_[5]);
    index.Finish();
    EXPECT_EQ(index.Find("12"), std::vector<std::uint32_t>{1});
    EXPECT_EQ(index.Find("Channel 1"), (std::vector<std::uint32_t>{0, 1}));
    index.Clear();
    EXPECT_EQ(index.Count(), 0u);
    EXPECT_TRUE(index.Find("Channel").empty());
}
