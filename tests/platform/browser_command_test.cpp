/*
 * Tests DefaultBrowserCommand on a temporary desktop, CommandFromExecLine's rewriting of Exec
 * lines, and the command-line quoting and splitting helpers. FakeDesktop points HOME, PATH and the
 * XDG variables into a temporary tree and writes executable browsers and their desktop entries.
 * Each chain case then writes its lists and runs DefaultBrowserCommand in a child process,
 * comparing the result with the normalised command expected for the chosen browser.
 */
#include "platform/BrowserCommand.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace vistrel {
namespace {

// The only key FakeDesktop::List writes, so every list names handlers for http alone.
const char* const kHttp = "x-scheme-handler/http";

// A desktop of its own in a temporary folder, set up in the XDG variables and the PATH: stand-in
// browsers in bin/ and their desktop entries in the first system data folder.
class FakeDesktop {
public:
    // Members are initialised in declaration order, and root_ is declared before the ScopedEnv
    // members, so Folder() already has a temporary root here; in reverse, the variables are
    // destroyed before the tree is.
    explicit FakeDesktop(const std::string& currentDesktop)
        : home_("HOME", Folder("home")), configHome_("XDG_CONFIG_HOME", Folder("config")),
          configDirs_("XDG_CONFIG_DIRS", Folder("config-dirs")),
          dataHome_("XDG_DATA_HOME", Folder("data-home")),
          dataDirs_("XDG_DATA_DIRS", Folder("data-dirs/first") + ":" + Folder("data-dirs/second")),
          desktop_("XDG_CURRENT_DESKTOP", currentDesktop), path_("PATH", Folder("bin")) {
        for (const char* program : {"alpha", "beta", "gamma"}) {
            test::WriteFileBytes(root_ / "bin" / program, "#!/bin/sh\n");
            std::filesystem::permissions(root_ / "bin" / program, std::filesystem::perms::owner_all);
        }
        // alpha uses an unquoted absolute path, beta a quoted one plus a MimeType line claiming
        // http, gamma a bare name that must be found on PATH, and missing a program that does not
        // exist.
        Entry("alpha.desktop", Folder("bin/alpha") + " --new-window %u", "");
        Entry("beta.desktop", "\"" + Folder("bin/beta") + "\" %U",
              "MimeType=text/html;x-scheme-handler/http;\n");
        Entry("gamma.desktop", R"(gamma "--profile=a b" %u)", "");
        Entry("missing.desktop", "/nonexistent/missing %u", "");
    }

    std::string Folder(const std::string& relative) const { return (root_ / relative).string(); }

    // A mimeapps.list, defaults.list or mimeinfo.cache: one group naming the browsers for http.
    void List(const std::string& relative, const std::string& group, const std::string& ids) const {
        // Writes a single group with one line, kHttp=ids, where ids may hold several
        // semicolon-separated desktop file IDs.
        test::WriteFileBytes(root_ / relative, "[" + group + "]\n" + kHttp + "=" + ids + "\n");
    }

private:
    void Entry(const std::string& id, const std::string& exec, const std::string& more) const {
        // Every entry goes into the first system data folder, so only lists decide which browser
        // wins.
        test::WriteFileBytes(root_ / "data-dirs/first/applications" / id,
                             "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n" +
                                 more);
    }

    test::TempDir root_;
    test::ScopedEnv home_, configHome_, configDirs_, dataHome_, dataDirs_, desktop_, path_;
};

// GIO reads the XDG folders once per process, so each case asks in a fresh child process.
TEST(BrowserCommandTest, FollowsTheXdgRulesToTheDefaultBrowser) {
    struct ChainCase {
        const char* Name;
        const char* Desktop;
        std::vector<std::array<const char*, 3>> Lists; // file, group, desktop file IDs
        const char* Browser;                           // none: no browser found
    };
    const char* const kDefaults = "Default Applications";
    // The cases walk the lookup chain: a desktop-specific list, then the user's config list above
    // data-folder lists, then system config and data folders, added associations, defaults.list
    // and mimeinfo.cache, with uninstalled defaults skipped in favour of the next ID.
    const ChainCase cases[] = {
        {"the current desktop's list comes first",
         "ubuntu:GNOME",
         {{"config/gnome-mimeapps.list", kDefaults, "beta.desktop"},
          {"config/mimeapps.list", kDefaults, "alpha.desktop"}},
         "beta"},
        {"another desktop's list is not read",
         "KDE",
         {{"config/gnome-mimeapps.list", kDefaults, "beta.desktop"},
          {"config/mimeapps.list", kDefaults, "alpha.desktop"}},
         "alpha"},
        {"the user's config folder outranks the data folders",
         "",
         {{"config/mimeapps.list", kDefaults, "alpha.desktop"},
          {"data-home/applications/mimeapps.list", kDefaults, "gamma.desktop"}},
         "alpha"},
        {"a list in a system data folder",
         "",
         {{"data-dirs/second/applications/mimeapps.list", kDefaults, "gamma.desktop"}},
         "gamma"},
        {"a system config folder", "", {{"config-dirs/mimeapps.list", kDefaults, "gamma.desktop"}}, "gamma"},
        {"an uninstalled default is passed over",
         "",
         {{"config/mimeapps.list", kDefaults, "missing.desktop;no-such.desktop;gamma.desktop"}},
         "gamma"},
        {"an added association",
         "",
         {{"config/mimeapps.list", "Added Associations", "alpha.desktop"}},
         "alpha"},
        {"the older defaults.list",
         "",
         {{"data-dirs/second/applications/defaults.list", kDefaults, "gamma.desktop"}},
         "gamma"},
        {"the application folder's mimeinfo.cache",
         "",
         {{"data-dirs/first/applications/mimeinfo.cache", "MIME Cache", "beta.desktop"}},
         "beta"},
        {"nothing set up", "", {}, nullptr},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh tree per case, destroyed at the end of each iteration, so no list from an
        // earlier case remains.
        FakeDesktop desktop(c.Desktop);
        for (const auto& [file, group, ids] : c.Lists) {
            desktop.List(file, group, ids);
        }
        // The normalised form: the program always quoted and absolute, so gamma's bare name
        // becomes bin/gamma and alpha's unquoted path gains quotes.
        const std::map<std::string, std::string> commands = {
            {"alpha", "\"" + desktop.Folder("bin/alpha") + "\" --new-window %u"},
            {"beta", "\"" + desktop.Folder("bin/beta") + "\" %U"},
            {"gamma", "\"" + desktop.Folder("bin/gamma") + "\" \"--profile=a b\" %u"},
        };
        EXPECT_EQ(
            test::RunInChildProcess([] { return platform::DefaultBrowserCommand().value_or("(none)"); }),
            c.Browser == nullptr ? "(none)" : commands.at(c.Browser));
    }
}

TEST(BrowserCommandTest, WritesTheExecLineWithAnAbsoluteProgram) {
    test::TempDir root;
    const std::string programs = (root / "bin").string();
    test::WriteFileBytes(root / "bin/browser", "#!/bin/sh\n");
    std::filesystem::permissions(root / "bin/browser", std::filesystem::perms::owner_all);
    // Not executable, so "plain %u" must give nullopt.
    test::WriteFileBytes(root / "bin/plain", "not a program\n");
    // Bare names must still resolve to the absolute programs folder with a relative entry placed
    // first in PATH.
    test::ScopedEnv path("PATH", "relative:" + programs);
    struct ExecCase {
        std::string Exec;
        std::optional<std::string> Command;
    };
    // Output arguments are quoted only when needed: a\b stays bare with its backslash, "" stays
    // for the empty argument, dropped field codes disappear, and a line with no program, a program
    // path containing a quote, or an unterminated quote gives nullopt.
    const ExecCase cases[] = {
        {"browser --new-window %u", "\"" + programs + "/browser\" --new-window %u"},
        {R"("/opt/Alpha Browser/alpha" %u)", R"("/opt/Alpha Browser/alpha" %u)"},
        {R"(browser "--title=say \"hi\"" "a\\b" "" %i)",
         "\"" + programs + R"(/browser" "--title=say \"hi\"" a\b "" %i)"},
        {"browser %u %d %m", "\"" + programs + "/browser\" %u"},
        {"plain %u", std::nullopt},
        {"no-such-browser %u", std::nullopt},
        {"%u", std::nullopt},
        {R"("/opt/a\"b/browser" %u)", std::nullopt},
        {R"(browser "unterminated)", std::nullopt},
        {"", std::nullopt},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.Exec);
        EXPECT_EQ(platform::CommandFromExecLine(c.Exec), c.Command);
    }
}

// The arguments the command line writes are read back as they were.
TEST(BrowserCommandTest, ArgumentsSurviveTheQuoting) {
    // Each list is joined into one line and must split back into the very same list.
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
