/*
 * Tests OpenInBrowser, which splits the default browser command into a program and arguments, puts
 * the link where the field codes are, starts the program and falls back to xdg-open. The first two
 * tests use fake system queries: they record every start attempt as a program and its arguments,
 * and they can mark programs as unstartable. The last two run the real lookup in a child process
 * against a private XDG desktop. A shell script there records the arguments it received, and the
 * test reads them back. The result is Started, NoBrowser, or Refused for links that look like
 * options.
 */
#include "system/WebBrowser.h"

#include "FakeSystemQueries.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

// The program that the quoted Windows command lines below resolve to.
const std::string kFirefox = R"(C:\Program Files\Mozilla Firefox\firefox.exe)";
const std::string kLink = "http://127.0.0.1/tv";

// Each case gives a command as the desktop reports it, a link, and the program and arguments that
// must be started. %u, %U, %f, %F and %1 become the link at every occurrence, also inside an
// argument, and %% becomes one percent sign. Arguments made of %i, %c or %k are dropped, other
// codes vanish, and a lone % is kept. With no field code the link goes last. Quoting allows
// escaped quotes, a trailing backslash and an empty argument.
TEST(WebBrowserTest, StartsTheBrowserWithItsArgumentsAndTheLink) {
    struct LinkCase {
        const char* Name;
        std::string Command;
        std::string Link;
        std::string Program;
        std::vector<std::string> Arguments;
    };
    // Leading and trailing blanks, quotes and a backslash, all of which must reach the browser in
    // one argument.
    const std::string spaced = R"( mms://host/a b "c" \ )";
    // Percent sequences inside the link, including ones that look like field codes, are copied as
    // they are and never expanded again.
    const std::string escaped = "http://127.0.0.1/a%20b?q=%u&r=%%";
    const LinkCase cases[] = {
        {"a field code", R"("/usr/bin/firefox" %u)", kLink, "/usr/bin/firefox", {kLink}},
        {"no field code: the link goes last",
         R"("/usr/bin/firefox" --new-window)",
         kLink,
         "/usr/bin/firefox",
         {"--new-window", kLink}},
        {"the program alone", R"("/usr/bin/firefox")", kLink, "/usr/bin/firefox", {kLink}},
        {"flatpak",
         R"("/usr/bin/flatpak" run --branch=stable --arch=x86_64 --command=firefox --file-forwarding )"
         R"(org.mozilla.firefox @@u %u @@)",
         kLink,
         "/usr/bin/flatpak",
         {"run", "--branch=stable", "--arch=x86_64", "--command=firefox", "--file-forwarding",
          "org.mozilla.firefox", "@@u", kLink, "@@"}},
        {"snap's env",
         R"("/usr/bin/env" BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop )"
         R"(/snap/bin/firefox %u)",
         kLink,
         "/usr/bin/env",
         {"BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop",
          "/snap/bin/firefox", kLink}},
        {"a list code", R"("/opt/beta/beta" %U)", kLink, "/opt/beta/beta", {kLink}},
        {"file codes", R"("/opt/beta/beta" %f --then %F)", kLink, "/opt/beta/beta", {kLink, "--then", kLink}},
        {"every occurrence",
         R"("/opt/beta/beta" %u --also=%u%u)",
         kLink,
         "/opt/beta/beta",
         {kLink, "--also=" + kLink + kLink}},
        {"an escaped percent",
         R"("/opt/beta/beta" --zoom=100%% --literal=%%u %%)",
         kLink,
         "/opt/beta/beta",
         {"--zoom=100%", "--literal=%u", "%", kLink}},
        {"icon, caption and entry are dropped",
         R"("/opt/beta/beta" %i --name %c %k %u)",
         kLink,
         "/opt/beta/beta",
         {"--name", kLink}},
        {"other codes are removed",
         R"("/opt/beta/beta" --icon=%i%d x%y %v %u %)",
         kLink,
         "/opt/beta/beta",
         {"--icon=", "x", kLink, "%"}},
        {"a code inside an argument",
         R"("/usr/bin/firefox" --url=%u --private)",
         kLink,
         "/usr/bin/firefox",
         {"--url=" + kLink, "--private"}},
        {"quoted arguments",
         R"("/usr/lib/gamma/gamma" %u "--profile=a b" "--title=say \"hi\"" "C:\\dir\\" "")",
         kLink,
         "/usr/lib/gamma/gamma",
         {kLink, "--profile=a b", R"(--title=say "hi")", R"(C:\dir\)", ""}},
        {"a program path with blanks",
         "\"/opt/Alpha Browser/alpha\"   --new-window\t%u",
         kLink,
         "/opt/Alpha Browser/alpha",
         {"--new-window", kLink}},
        {"a link with blanks and quotes stays one argument",
         R"("/usr/bin/firefox" %u)",
         spaced,
         "/usr/bin/firefox",
         {spaced}},
        {"a link with blanks inside an argument",
         R"("/usr/bin/firefox" --url=%u)",
         spaced,
         "/usr/bin/firefox",
         {"--url=" + spaced}},
        {"the link's own percent signs are kept",
         R"("/usr/bin/firefox" --url=%u %U)",
         escaped,
         "/usr/bin/firefox",
         {"--url=" + escaped, escaped}},
        {"a Windows command line",
         R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")",
         kLink,
         kFirefox,
         {"-osint", "-url", kLink}},
        {"an unquoted Windows command line",
         R"(C:\PROGRA~1\INTERN~1\iexplore.exe -nohome)",
         "www.example.org",
         R"(C:\Program Files\Internet Explorer\iexplore.exe)",
         {"-nohome", "www.example.org"}},
    };
    // A fresh fake machine, folder table and file element cache for each case keep the start
    // attempts of one case out of the next.
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::FakeSystemQueries system = test::WindowsMachine();
        system.BrowserCommand = c.Command;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_EQ(OpenInBrowser(c.Link, system, cache), TBrowserStart::Started);
        // Exactly one recorded start: after a successful browser start, xdg-open is not tried.
        ASSERT_EQ(system.Started.size(), 1u);
        EXPECT_EQ(system.Started[0].first, c.Program);
        EXPECT_EQ(system.Started[0].second, c.Arguments);
    }
}

// Without a browser the desktop names, or when it cannot be started, the link goes to xdg-open;
// a link that looks like an option goes nowhere.
TEST(WebBrowserTest, FallsBackToXdgOpenAndRefusesOptions) {
    // A Windows-style command with %1, so the started program gets the link as its only argument.
    const std::string firefox = R"("C:\Program Files\Mozilla Firefox\firefox.exe" %1)";
    const std::string opener = "/usr/bin/xdg-open";
    using Starts = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // A Command of nullopt means the desktop names no browser. HasOpener decides whether the
    // fake's program search finds xdg-open. Unstartable lists programs whose start fails. Started
    // is the exact sequence of start attempts.
    struct FallbackCase {
        const char* Name;
        std::optional<std::string> Command;
        bool HasOpener;
        std::set<std::string> Unstartable;
        std::string Link;
        TBrowserStart Result;
        Starts Started;
    };
    // A failed browser start is followed by an xdg-open attempt, and both are recorded. The result
    // is NoBrowser only when nothing could be started. A link that looks like an option is refused
    // with nothing started, even when no browser exists at all.
    const FallbackCase cases[] = {
        {"no browser", std::nullopt, true, {}, kLink, TBrowserStart::Started, {{opener, {kLink}}}},
        {"an empty command", "", true, {}, kLink, TBrowserStart::Started, {{opener, {kLink}}}},
        {"a browser that does not start",
         firefox,
         true,
         {kFirefox},
         kLink,
         TBrowserStart::Started,
         {{kFirefox, {kLink}}, {opener, {kLink}}}},
        {"a link with blanks stays one argument",
         std::nullopt,
         true,
         {},
         " a b ",
         TBrowserStart::Started,
         {{opener, {" a b "}}}},
        {"neither", std::nullopt, false, {}, kLink, TBrowserStart::NoBrowser, {}},
        {"a browser that does not start and no xdg-open",
         firefox,
         false,
         {kFirefox},
         kLink,
         TBrowserStart::NoBrowser,
         {{kFirefox, {kLink}}}},
        {"xdg-open that does not start",
         std::nullopt,
         true,
         {opener},
         kLink,
         TBrowserStart::NoBrowser,
         {{opener, {kLink}}}},
        // The browser, a wrapper such as flatpak before it, or xdg-open would take these for options.
        {"an option for the browser",
         R"("/usr/bin/firefox" %u)",
         true,
         {},
         "--headless",
         TBrowserStart::Refused,
         {}},
        {"an option for a wrapper",
         R"("/usr/bin/flatpak" run org.mozilla.firefox @@u %u @@)",
         true,
         {},
         "-profile",
         TBrowserStart::Refused,
         {}},
        {"an option for xdg-open", std::nullopt, true, {}, "--help", TBrowserStart::Refused, {}},
        {"an option with no browser at all", std::nullopt, false, {}, "-", TBrowserStart::Refused, {}},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::FakeSystemQueries system = test::WindowsMachine();
        system.BrowserCommand = c.Command;
        if (c.HasOpener) {
            // The fake's program search finds xdg-open only when this entry exists.
            system.SearchResults["xdg-open"] = opener;
        }
        system.Unstartable = c.Unstartable;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_EQ(OpenInBrowser(c.Link, system, cache), c.Result);
        EXPECT_EQ(system.Started, c.Started);
    }
}

// A stand-in program that records every argument it got, one per line in brackets, after the
// value of VISTREL_HINT and the number of arguments; the record appears whole.
void WriteRecordingProgram(const std::filesystem::path& program, const std::filesystem::path& record) {
    // The script writes to a ".part" file and then renames it, so a test polling for the record
    // never reads half of it. The record path is put into the script inside single quotes, and the
    // script sets its own PATH for the commands it runs.
    test::WriteFileBytes(program,
                         "#!/bin/sh\n"
                         "PATH=/usr/bin:/bin\n"
                         "out='" +
                             record.string() +
                             "'\n"
                             "{ printf '%s\\n' \"$VISTREL_HINT\" \"$#\"\n"
                             "  for argument; do printf '[%s]\\n' \"$argument\"; done; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n");
    // owner_all makes the script readable, writable and executable for its owner, which is enough
    // to start it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Polls until the record appears, returning false if it has not appeared after twenty seconds.
bool WaitForFile(const std::filesystem::path& path) {
    return test::WaitUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(20));
}

// The XDG folders of a desktop of its own, empty until a test writes into them.
class FakeDesktop {
public:
    // For the object's lifetime, each variable points at a folder under its own temporary root.
    // The XDG_CONFIG_DIRS and XDG_DATA_DIRS folders are never written by these tests, so only the
    // home config and data folders hold any entries. XDG_CURRENT_DESKTOP is emptied.
    FakeDesktop()
        : home_("HOME", Folder("home")), config_("XDG_CONFIG_HOME", Folder("config")),
          configDirs_("XDG_CONFIG_DIRS", Folder("none")), data_("XDG_DATA_HOME", Folder("data")),
          dataDirs_("XDG_DATA_DIRS", Folder("none")), desktop_("XDG_CURRENT_DESKTOP", "") {}
    std::string Folder(const std::string& relative) const { return (root_ / relative).string(); }
    std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

private:
    // Declared before the ScopedEnv members, so the root exists when their initializers call
    // Folder, and it outlives them when they restore the variables.
    test::TempDir root_;
    test::ScopedEnv home_, config_, configDirs_, data_, dataDirs_, desktop_;
};

// The real lookup runs in a child process: GIO reads the XDG folders once per process.
std::string OpenInBrowserInChild(const std::string& link) {
    // The child reports the result as text, and a value outside the enum gives "?".
    std::optional<std::string> result = test::RunInChildProcess([&link] {
        switch (OpenInBrowser(link)) {
        case TBrowserStart::Started:
            return "started";
        case TBrowserStart::Refused:
            return "refused";
        case TBrowserStart::NoBrowser:
            return "no browser";
        }
        return "?";
    });
    // An empty result from the child becomes "(child failed)", so the failing assertion shows it.
    return result.value_or("(child failed)");
}

// The whole road on this machine: mimeapps.list, the desktop entry, the file element and the
// detached start of a wrapper (env, as snap's entries use it) that starts a stand-in browser.
TEST(WebBrowserTest, OpensTheLinkInTheDesktopsDefaultBrowser) {
    FakeDesktop desktop;
    const std::filesystem::path browser = desktop / "Browser Folder/browser";
    const std::filesystem::path record = desktop / "arguments.txt";
    WriteRecordingProgram(browser, record);
    // The entry runs env with a quoted assignment, then the recording script from a folder whose
    // name has a blank. It passes a quoted argument with escaped quotes, %u inside an argument and
    // alone, and a trailing %i that must vanish. The raw literal writes doubled backslashes, and
    // the entry's two levels of escaping turn them into plain quotes, as the record shows.
    test::WriteFileBytes(desktop / "data/applications/stand-in.desktop",
                         "[Desktop Entry]\nType=Application\nName=Stand-in\n"
                         R"(Exec=env "VISTREL_HINT=a hint" ")" +
                             browser.string() +
                             R"(" --new-window "--title=say \\"hi\\"" --url=%u @@u %u @@ %i)"
                             "\n");
    // Makes the entry the default handler for http links.
    test::WriteFileBytes(desktop / "config/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=stand-in.desktop\n");
    // The detached start sees only the system folders on PATH.
    test::ScopedEnv path("PATH", "/usr/bin:/bin");

    // Blanks, quotes, a dollar variable and a percent escape in the link check that no shell or
    // field-code expansion changes it on the way.
    const std::string link = "http://127.0.0.1:8080/live stream?a=1&b='2'&c=%20\"$HOME\"";
    ASSERT_EQ(OpenInBrowserInChild(link), "started");
    ASSERT_TRUE(WaitForFile(record));
    // The first line is the hint env set, and the next is the argument count of six, with %i
    // already gone.
    EXPECT_EQ(test::ReadFileBytes(record), "a hint\n6\n"
                                           "[--new-window]\n"
                                           "[--title=say \"hi\"]\n"
                                           "[--url=" +
                                               link +
                                               "]\n"
                                               "[@@u]\n"
                                               "[" +
                                               link +
                                               "]\n"
                                               "[@@]\n");
}

// A desktop that names no browser in any XDG file: xdg-open from the PATH gets the link as its one
// argument; without xdg-open there is nowhere to send it.
TEST(WebBrowserTest, HandsTheLinkToXdgOpenWhenTheDesktopNamesNoBrowser) {
    FakeDesktop desktop;
    const std::filesystem::path record = desktop / "xdg-open-arguments.txt";
    // The recording script, placed in its own bin folder, acts as xdg-open.
    WriteRecordingProgram(desktop / "bin/xdg-open", record);
    std::filesystem::create_directories(desktop / "empty");
    const std::string link = "mms://127.0.0.1/live stream?a='1'";
    {
        // An empty folder comes first on PATH and bin second, so the search must look past the
        // first entry.
        test::ScopedEnv path("PATH", desktop.Folder("empty") + ":" + desktop.Folder("bin"));
        ASSERT_EQ(OpenInBrowserInChild(link), "started");
        ASSERT_TRUE(WaitForFile(record));
        // The empty first line shows VISTREL_HINT unset, followed by a count of one and the link
        // as that one argument.
        EXPECT_EQ(test::ReadFileBytes(record), "\n1\n[" + link + "]\n");
    }
    // Without bin on PATH no xdg-open is found, which gives NoBrowser, while a link with a leading
    // dash is still Refused.
    test::ScopedEnv path("PATH", desktop.Folder("empty"));
    EXPECT_EQ(OpenInBrowserInChild(link), "no browser");
    EXPECT_EQ(OpenInBrowserInChild("-" + link), "refused");
}

} // namespace
} // namespace vistrel
