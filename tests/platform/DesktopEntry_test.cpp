/*
 * Tests the desktop-entry helpers: splitting an Exec line by its quoting rules, unescaping
 * key-file strings, splitting key-file lists, and reading a key file into groups and keys. Unlike
 * the tolerant command splitter, SplitExecLine gives nullopt for an unterminated quote or a blank
 * line.
 */
#include "platform/DesktopEntry.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntryTest, SplitsExecLinesByTheQuotingRules) {
    struct ExecCase {
        std::string Exec;
        std::optional<Arguments> Expected;
    };
    const ExecCase cases[] = {
        {"firefox %u", Arguments{"firefox", "%u"}},
        {"  /usr/bin/app   --x  %U ", Arguments{"/usr/bin/app", "--x", "%U"}},
        {R"("/opt/My Browser/browser" %u)", Arguments{"/opt/My Browser/browser", "%u"}},
        {R"(app --title="a b" x)", Arguments{"app", "--title=a b", "x"}},
        {R"(app "say \"hi\"" "\$HOME" "\`x\`" "a\\b")",
         Arguments{"app", R"(say "hi")", "$HOME", "`x`", R"(a\b)"}},
        {R"(app "")", Arguments{"app", ""}},
        {"app %u %d %D %n %N %v %m %i %c %k", Arguments{"app", "%u", "%i", "%c", "%k"}},
        {"app %%", Arguments{"app", "%%"}},
        {R"(app "unterminated)", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.Exec);
        EXPECT_EQ(platform::SplitExecLine(c.Exec), c.Expected);
    }
}

TEST(DesktopEntryTest, UnescapesStringsAndSplitsLists) {
    EXPECT_EQ(platform::UnescapeKeyFileString(R"(a\sb\tc\\d\;e\)"), "a b\tc\\d\\;e\\");
    // Empty items from ";;" and the trailing ";" are dropped, and an escaped semicolon joins its
    // neighbours into one item, "c;d".
    EXPECT_EQ(platform::SplitKeyFileList("a.desktop;;b.desktop;c\\;d;"),
              (Arguments{"a.desktop", "b.desktop", "c;d"}));
    EXPECT_EQ(platform::SplitKeyFileList(""), Arguments{});
}

TEST(DesktopEntryTest, ReadsGroupsAndKeys) {
    auto groups =
        platform::ReadKeyFile(test::FixturePath("system/browser/data-dirs/first/applications/beta.desktop"));
    ASSERT_TRUE(groups);
    EXPECT_EQ((*groups)["Desktop Entry"]["Exec"], "/opt/beta/beta %U");
    EXPECT_EQ((*groups)["Desktop Entry"]["Name"], "Beta");
    EXPECT_EQ((*groups)["Desktop Action new-window"]["Exec"], "/opt/beta/beta --action");

    auto spaced = platform::ReadKeyFile(test::FixturePath("system/browser/config/system-a/mimeapps.list"));
    ASSERT_TRUE(spaced);
    EXPECT_EQ((*spaced)["Default Applications"]["x-scheme-handler/http"], "vendor-web.desktop");

    // A file that does not exist gives an empty result rather than empty groups.
    EXPECT_FALSE(platform::ReadKeyFile(test::FixturePath("system/browser/no-such-file")));
}

} // namespace
} // namespace vistrel
