/*
 * Checks OpenInBrowser, which takes the default browser's command from the system queries, splits
 * it into a program and its arguments, puts the link where the field codes stand, and starts the
 * program through the system queries. Table-driven cases run against a fake Windows machine whose
 * Started list records each start as a program and an argument vector. They cover desktop-entry
 * Exec lines, wrappers, escaping and Windows shell commands. Further tests check refusals and a
 * failed start, and the last one runs the whole path on this machine with files written to a
 * temporary folder.
 */
#include "system/WebBrowser.h"

#include "FakeSystemQueries.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

// Expected program for the quoted Windows command: the surrounding quotes are stripped and the
// path is kept as written.
const std::string kFirefox = R"(C:\Program Files\Mozilla Firefox\firefox.exe)";
// The link used in most cases has no blanks, quotes or percent signs, so it shows up verbatim
// wherever a code stood.
const std::string kLink = "http://127.0.0.1/tv";

TEST(WebBrowserTest, StartsTheBrowserWithItsArgumentsAndTheLink) {
    // One row holds the command stored in the fake, the link handed over, and the exact program
    // and argument vector that the single start must receive.
    struct LinkCase {
        const char* Name;
        std::string Command;
        std::string Link;
        std::string Program;
        std::vector<std::string> Arguments;
    };
    // This link has leading and trailing blanks, inner quotes and a backslash; the expected
    // vectors show that it is never split on blanks or unquoted.
    const std::string spaced = R"( mms://host/a b "c" \ )";
    // This link carries its own %u and %%, and the expected vectors keep them, so the inserted
    // link is not scanned again for codes.
    const std::string escaped = "http://127.0.0.1/a%20b?q=%u&r=%%";
    // Rules the table pins down: without any link code, the link is appended last. %% yields one
    // %, so --literal=%%u becomes --literal=%u, and since no real code is left the link is still
    // appended. %i, %c and %k vanish as whole arguments. Other codes are cut out of their
    // argument, so --icon=%i%d becomes --icon= and x%y becomes x, while a lone % stays. The
    // Windows "%1" counts as the link code.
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
    // Each case builds its own fake, folder table and cache, so Started holds only this case's
    // start.
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::FakeSystemQueries system = test::WindowsMachine();
        system.BrowserCommand = c.Command;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_TRUE(OpenInBrowser(c.Link, system, cache));
        // ASSERT rather than EXPECT, so Started[0] is never read when no start was recorded.
        ASSERT_EQ(system.Started.size(), 1u);
        EXPECT_EQ(system.Started[0].first, c.Program);
        EXPECT_EQ(system.Started[0].second, c.Arguments);
    }
}

// OpenInBrowser must return false and leave Started empty when no command is known, whether
// nullopt or empty. The same holds when the link starts with a dash, even behind a wrapper whose
// own arguments come first.
TEST(WebBrowserTest, StartsNothingWithoutABrowserOrForAnOption) {
    struct RefusedCase {
        // nullopt stands for a machine with no browser command at all, as distinct from the
        // empty-string case.
        std::optional<std::string> Command;
        std::string Link;
    };
    const RefusedCase cases[] = {
        {std::nullopt, kLink},
        {"", kLink},
        // The browser, or a wrapper such as flatpak before it, would take these for options.
        {R"("/usr/bin/firefox" %u)", "--headless"},
        {R"("/usr/bin/flatpak" run org.mozilla.firefox @@u %u @@)", "-profile"},
    };
    for (const RefusedCase& c : cases) {
        // value_or gives the missing command a readable label in the failure trace.
        SCOPED_TRACE(c.Command.value_or("(none)") + " | " + c.Link);
        test::FakeSystemQueries system = test::WindowsMachine();
        system.BrowserCommand = c.Command;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_FALSE(OpenInBrowser(c.Link, system, cache));
        EXPECT_TRUE(system.Started.empty());
    }
}

// The start is attempted exactly once, and the failure reported by the fake's start makes
// OpenInBrowser return false.
TEST(WebBrowserTest, ReportsABrowserThatCouldNotBeStarted) {
    test::FakeSystemQueries system = test::WindowsMachine();
    system.BrowserCommand = R"("C:\Program Files\Mozilla Firefox\firefox.exe" %1)";
    system.StartSucceeds = false;
    TFolderTable folders;
    TFileElementDataCache cache(system, folders);
    EXPECT_FALSE(OpenInBrowser("http://127.0.0.1/", system, cache));
    EXPECT_EQ(system.Started.size(), 1u);
}

// The whole road on this machine: mimeapps.list, the desktop entry, the file element and the
// detached start of a wrapper (env, as snap's entries use it) that starts a stand-in browser,
// which records its environment hint and every argument it got.
TEST(WebBrowserTest, OpensTheLinkInTheDesktopsDefaultBrowser) {
    test::TempDir root;
    const std::string top = root.Path().string();
    // The folder name has a blank, so the program path in Exec must be quoted and kept whole.
    const std::filesystem::path browser = root / "Browser Folder/browser";
    const std::filesystem::path record = root / "arguments.txt";
    // The script prints the hint variable, then the argument count $#, then each argument in
    // brackets so that empty or blank-edged arguments stay visible. It writes to a .part file and
    // renames it, so the record appears only when complete and the polling loop below never reads
    // half of it.
    test::WriteFileBytes(browser,
                         "#!/bin/sh\n"
                         "out='" +
                             record.string() +
                             "'\n"
                             "{ printf '%s\\n' \"$VISTREL_HINT\" \"$#\"\n"
                             "  for argument; do printf '[%s]\\n' \"$argument\"; done; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n");
    // owner_all includes the execute bit, without which the wrapper could not run the script.
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    // Two escaping layers meet here. The raw string puts \\" into the file, the entry's string
    // unescaping turns it into \", and Exec quoting then turns that into ", giving --title=say
    // "hi". The entry has no Icon key, and %i adds no argument.
    test::WriteFileBytes(root / "data/applications/stand-in.desktop",
                         "[Desktop Entry]\nType=Application\nName=Stand-in\n"
                         R"(Exec=env "VISTREL_HINT=a hint" ")" +
                             browser.string() +
                             R"(" --new-window "--title=say \\"hi\\"" --url=%u @@u %u @@ %i)"
                             "\n");
    test::WriteFileBytes(root / "config/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=stand-in.desktop\n");
    // Every XDG location points into the temporary folder, and the system-wide lists point at a
    // folder named none that is never created, so only the files written above can be found.
    test::ScopedEnv home("HOME", top + "/home");
    test::ScopedEnv config("XDG_CONFIG_HOME", top + "/config");
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", top + "/none");
    test::ScopedEnv data("XDG_DATA_HOME", top + "/data");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", top + "/none");
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
    // PATH is narrowed to the usual folders that hold env.
    test::ScopedEnv path("PATH", "/usr/bin:/bin");

    // A blank, quotes, & and $HOME would all be changed by a shell; the record must show them byte
    // for byte, twice.
    const std::string link = "http://127.0.0.1:8080/live stream?a=1&b='2'&c=%20\"$HOME\"";
    // This overload takes no system queries or cache, so it works against this machine's real
    // files and environment.
    ASSERT_TRUE(OpenInBrowser(link));

    // Polls every 10 ms for up to 20 seconds, since the started script runs on its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(record));
    // Six arguments remain because env takes the VISTREL_HINT assignment and the script path. That
    // leaves --new-window, the title, --url= with the link, @@u, the link for the bare %u, and @@.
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

} // namespace
} // namespace vistrel
