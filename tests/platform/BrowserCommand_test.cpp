/*
 * Checks how DefaultBrowserCommand picks the default browser from fixture XDG folders and how
 * command lines are quoted and split. FindsTheDefaultBrowserCommand runs a table of cases, each
 * setting the five XDG variables to fixture folders through FixtureFolders and comparing the
 * result with an expected quoted command. DefaultsToTheHomeFolders builds its own lists under a
 * temporary HOME. ArgumentsSurviveTheQuoting checks that QuoteCommandArgument output is read back
 * unchanged by SplitCommandArguments, and ReadsArgumentsTolerantly pins down how that splitter
 * treats loose input.
 */
#include "platform/BrowserCommand.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace vistrel {
namespace {

// Each XDG variable names folders under tests/fixtures/system/browser, colon-separated.
struct BrowserCase {
    const char* Name;
    const char* ConfigHome;
    const char* ConfigDirs;
    const char* DataHome;
    const char* DataDirs;
    const char* Desktop;
    std::optional<std::string> Command; // {P} stands for the folder of programs on the PATH
};

// Expected commands always begin with the program as a quoted absolute path, and nullopt means no
// browser was found; swapping the order of the config or data folders changes the winner, so the
// first folder listed takes precedence.
const BrowserCase kCases[] = {
    {"a missing default is passed over", "config/plain", "none", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/Alpha Browser/alpha" --new-window %u)"},
    {"the current desktop's list comes first", "config/desktop-specific", "none", "data-home",
     "data-dirs/first:data-dirs/second", "ubuntu:GNOME", R"("/opt/beta/beta" %U)"},
    {"another desktop's list is not read", "config/desktop-specific", "none", "data-home",
     "data-dirs/first:data-dirs/second", "KDE", R"("/opt/Alpha Browser/alpha" --new-window %u)"},
    {"config folders in their order", "config/https-only", "config/system-a:config/system-b", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/vendor/web" %u)"},
    {"config folders in the other order", "config/https-only", "config/system-b:config/system-a", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/Alpha Browser/alpha" --new-window %u)"},
    {"a list among the applications", "none", "none", "data-home-list", "data-dirs/first:data-dirs/second",
     "", R"("/usr/lib/gamma/gamma" %u "--profile=a b" "--title=say \"hi\"" %i)"},
    {"the first data folder holding an entry decides", "config/beta", "none", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/beta/beta" %U)"},
    {"data folders in the other order", "config/beta", "none", "data-home",
     "data-dirs/second:data-dirs/first", "", R"("/opt/other-beta/beta" %U)"},
    {"a hidden entry hides the system one", "config/hidden", "none", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/beta/beta" %U)"},
    {"unusable entries are passed over", "config/unusable", "none", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/Alpha Browser/alpha" --new-window %u)"},
    {"a bare program is found on the PATH", "config/onpath", "none", "data-home", "data-dirs/first", "",
     R"("{P}/vistrel-fixture-browser" %u)"},
    {"an added association without a default", "config/added", "none", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/Alpha Browser/alpha" --new-window %u)"},
    {"a removal in a higher list", "config/added-below-removal", "config/added-below", "data-home",
     "data-dirs/first:data-dirs/second", "", R"("/opt/beta/beta" %U)"},
    {"an added association in the user's list", "config/https-only", "none", "data-home",
     "data-dirs/first:data-dirs/second", "",
     R"("/usr/lib/gamma/gamma" %u "--profile=a b" "--title=say \"hi\"" %i)"},
    {"nothing set up", "none", "none", "data-home", "data-dirs/first:data-dirs/second", "", std::nullopt},
};

// Turns a colon-separated list of fixture names into the same list of full fixture paths, e.g.
// "a:b" becomes FixturePath("system/browser/a") + ":" + FixturePath("system/browser/b").
std::string FixtureFolders(const std::string& list) {
    std::string folders;
    std::size_t start = 0;
    // The loop runs while start <= size, so an empty list still yields one piece: the browser
    // fixture folder itself. A trailing colon likewise yields an extra empty piece.
    while (start <= list.size()) {
        // find returns npos when no colon is left, and min clamps it to the end so the last piece
        // is taken whole; for "a:b" the second pass gets colon = 3 and start becomes 4, ending the
        // loop.
        std::size_t colon = std::min(list.find(':', start), list.size());
        if (!folders.empty()) {
            folders += ':';
        }
        folders += test::FixturePath("system/browser/" + list.substr(start, colon - start)).string();
        start = colon + 1;
    }
    return folders;
}

TEST(BrowserCommandTest, FindsTheDefaultBrowserCommand) {
    test::TempDir root;
    // The only PATH entry, so a bare program name in an Exec line can resolve to nothing but this
    // folder.
    const std::string programs = (root / "bin").string();
    test::WriteFileBytes(root / "bin/vistrel-fixture-browser", "#!/bin/sh\n");
    // permissions replaces the mode by default, leaving the script readable, writable and
    // executable by its owner only.
    std::filesystem::permissions(root / "bin/vistrel-fixture-browser", std::filesystem::perms::owner_all);
    test::ScopedEnv home("HOME", (root / "home").string());
    test::ScopedEnv path("PATH", programs);
    // The ScopedEnv objects in the loop body are destroyed at the end of each iteration, so every
    // case sets all five XDG variables itself.
    for (const BrowserCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        test::ScopedEnv configHome("XDG_CONFIG_HOME", FixtureFolders(c.ConfigHome));
        test::ScopedEnv configDirs("XDG_CONFIG_DIRS", FixtureFolders(c.ConfigDirs));
        test::ScopedEnv dataHome("XDG_DATA_HOME", FixtureFolders(c.DataHome));
        test::ScopedEnv dataDirs("XDG_DATA_DIRS", FixtureFolders(c.DataDirs));
        // Passed as it is, not through FixtureFolders, because it holds desktop names rather than
        // folders.
        test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.Desktop);
        std::optional<std::string> expected = c.Command;
        // The replacement length 3 is the size of "{P}"; only its first occurrence is replaced,
        // e.g. "{P}/vistrel-fixture-browser" becomes root/bin/vistrel-fixture-browser.
        if (expected && expected->find("{P}") != std::string::npos) {
            expected->replace(expected->find("{P}"), 3, programs);
        }
        EXPECT_EQ(platform::DefaultBrowserCommand(), expected);
    }
}

// With the XDG variables unset, the lists and entries are looked for under $HOME.
TEST(BrowserCommandTest, DefaultsToTheHomeFolders) {
    test::TempDir root;
    // Only the user's folders under HOME hold a list and an entry, so a result can come only from
    // there.
    test::WriteFileBytes(root / ".config/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=home.desktop\n");
    test::WriteFileBytes(root / ".local/share/applications/home.desktop",
                         "[Desktop Entry]\nType=Application\nExec=/opt/home/browser %u\n");
    test::ScopedEnv home("HOME", root.Path().string());
    // Per the XDG Base Directory rules, an empty value and the relative XDG_DATA_HOME below are
    // ignored, so the lookup must fall back to $HOME/.config and $HOME/.local/share.
    test::ScopedEnv configHome("XDG_CONFIG_HOME", "");
    // root/none is never created here, so the system config and data folders contribute nothing.
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", (root / "none").string());
    test::ScopedEnv dataHome("XDG_DATA_HOME", "relative/share");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", (root / "none").string());
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
    // The program from Exec comes back quoted even though no such file is created in this test.
    EXPECT_EQ(platform::DefaultBrowserCommand(), R"("/opt/home/browser" %u)");
}

// The arguments the command line writes are read back as they were.
TEST(BrowserCommandTest, ArgumentsSurviveTheQuoting) {
    // The lists cover an empty argument, embedded quotes, trailing backslashes, tab and newline,
    // non-ASCII text, leading and trailing blanks, and an empty list, which must give an empty
    // line and no arguments.
    const std::vector<std::string> argumentLists[] = {
        {"%u"},
        {"--profile=a b", R"(--title=say "hi")", "", "@@u", "%u", "@@"},
        {R"(C:\dir\)", R"(a b\)", R"(\"x\")", R"(\\)", "tab\there", "line\nbreak"},
        {"Fernsehen für alle ✓", " leading", "trailing ", R"(")", "   "},
        {},
    };
    for (const std::vector<std::string>& arguments : argumentLists) {
        std::string line;
        for (const std::string& argument : arguments) {
            // Every argument is prefixed with a blank, so the line always starts with one and the
            // splitter must skip leading blanks.
            line += " " + platform::QuoteCommandArgument(argument);
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(platform::SplitCommandArguments(line), arguments);
    }
}

// Blanks separate, quotes may open mid-argument, and an unclosed quote runs to the end.
TEST(BrowserCommandTest, ReadsArgumentsTolerantly) {
    struct SplitCase {
        const char* Text;
        std::vector<std::string> Arguments;
    };
    // Backslashes stay literal both outside and inside quotes, text touching a closing quote joins
    // the same argument, and a quoted empty string still counts as an argument.
    const SplitCase cases[] = {
        {"", {}},
        {"  \t ", {}},
        {" a\t b  c ", {"a", "b", "c"}},
        {R"(--x="a b"c d)", {"--x=a bc", "d"}},
        {R"(a\b "c\d" "e\)", {R"(a\b)", R"(c\d)", R"(e\)"}},
        {R"("open ended)", {"open ended"}},
        {R"("" x)", {"", "x"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(platform::SplitCommandArguments(c.Text), c.Arguments);
    }
}

} // namespace
} // namespace vistrel
