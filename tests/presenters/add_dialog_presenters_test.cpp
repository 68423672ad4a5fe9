/*
 * Tests the add-channel and add-category presenters against a real channel manager built by the
 * directory fixture. Channel names and links are checked for blank input, and accepted texts are
 * stored exactly as typed. Duplicates are stored twice, including in custom.xml. Category names
 * are all accepted, and the added event fires once per call, in order.
 */
#include "presenters/AddCategoryPresenter.h"
#include "presenters/AddChannelPresenter.h"
#include "presenters/DirectoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records the warnings and the Close the presenter asks for.
class TFakeAddChannelView : public IAddChannelView {
public:
    void ShowWarning(const std::string& text) override { calls.push_back("ShowWarning(" + text + ")"); }
    void Close() override { calls.push_back("Close"); }
    std::vector<std::string> calls;
};

// Has no members, so the category presenter's work is observed only through the manager.
class TFakeAddCategoryView : public IAddCategoryView {};

TEST(AddChannelPresenterTest, RefusesEmptyNamesAndLinksAndAddsTheTextsAsTyped) {
    struct Case {
        std::string name, link;
        std::vector<std::string> calls;
        bool added;
    };
    // Text of spaces, tabs, carriage returns or newlines counts as empty. The name is checked
    // before the link. An accepted " My TV " is stored with its spaces.
    const Case cases[] = {
        {"", "", {"ShowWarning(Channel name should not be empty.)"}, false},
        {" \t ", "http://x", {"ShowWarning(Channel name should not be empty.)"}, false},
        {"News", " \r\n", {"ShowWarning(Channel link should not be empty.)"}, false},
        {" My TV ", "http://tv", {"Close"}, true},
        {"Camera", "rtsp://host/x", {"Close"}, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name + " / " + item.link);
        // Each case gets a fresh directory, so the custom channel count starts at 0.
        test::TDirectoryFixture directory(test::Document(""), test::Document(""));
        TFakeAddChannelView view;
        TAddChannelPresenter presenter(view, *directory.manager);
        presenter.Initialize();
        presenter.AddChannel(item.name, item.link);
        EXPECT_EQ(view.calls, item.calls);
        // The count is 1 if the case was accepted and 0 if it was refused.
        ASSERT_EQ(directory.manager->CustomChannelCount(), item.added ? 1 : 0);
        if (item.added) {
            EXPECT_EQ(directory.manager->CustomChannels(0).Name(), item.name);
            EXPECT_EQ(directory.manager->CustomChannels(0).Link(), item.link);
        }
    }
}

TEST(AddChannelPresenterTest, TheSameChannelTwiceIsAddedTwice) {
    test::TDirectoryFixture directory(test::Document(""), test::Document(""));
    TFakeAddChannelView view;
    TAddChannelPresenter presenter(view, *directory.manager);
    // Initialize is not called in this test.
    presenter.AddChannel("TV", "http://tv");
    presenter.AddChannel("TV", "http://tv");
    EXPECT_EQ(directory.manager->CustomChannelCount(), 2);
    // Both identical channels appear in the saved file, in the order they were added.
    EXPECT_EQ(directory.DataFile("custom.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Channels>"
              "<channel><name>TV</name><link>http://tv</link></channel>"
              "<channel><name>TV</name><link>http://tv</link></channel></Channels>\n");
}

TEST(AddCategoryPresenterTest, AcceptsEveryNameAsTyped) {
    test::TDirectoryFixture directory(test::Document(""), test::Document(""));
    std::vector<std::string> raised;
    directory.manager->OnCategoryAdded = [&raised](TChannelManager&, TCategory& category) {
        raised.push_back(category.Name());
    };
    TFakeAddCategoryView view;
    TAddCategoryPresenter presenter(view, *directory.manager);
    presenter.Initialize();
    // An empty name, a repeated name and a name with spaces are each accepted as typed.
    for (const char* name : {"", "Music", "Music", " spaced "}) {
        presenter.AddCategory(name);
    }
    EXPECT_THAT(raised, ElementsAre("", "Music", "Music", " spaced "));
    // Four calls give four categories; the repeat is not merged.
    EXPECT_EQ(directory.manager->CategoryCount(), 4);
}

} // namespace
} // namespace vistrel
