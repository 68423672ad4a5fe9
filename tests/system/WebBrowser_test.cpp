#include "system/WebBrowser.h"

#include "FakeSystemQueries.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vistrel {
namespace {

const std::string kFirefox = R"(C:\Program Files\Mozilla Firefox\firefox.exe)";

TEST(WebBrowserTest, StartsTheResolvedBrowserWithTheLinkAsItsOneArgument) {
    struct LinkCase {
        std::optional<std::string> Command;
        std::string Link;
        bool Started;
        const char* Program;
    };
    const LinkCase cases[] = {
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")", "http://127.0.0.1/tv", true,
         kFirefox.c_str()},
        // The link goes as it was typed, spaces and quotes included.
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")", R"( mms://host/a b "c" )",
         true, kFirefox.c_str()},
        {R"(C:\PROGRA~1\INTERN~1\iexplore.exe -nohome)", "www.example.org", true,
         R"(C:\Program Files\Internet Explorer\iexplore.exe)"},
        {std::nullopt, "http://127.0.0.1/tv", false, nullptr},
        {"", "http://127.0.0.1/tv", false, nullptr},
        // The browser would take these for its own options.
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" %1)", "--headless", false, nullptr},
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" %1)", "-profile", false, nullptr},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Command.value_or("(none)") + " | " + c.Link);
        test::FakeSystemQueries system = test::WindowsMachine();
        system.BrowserCommand = c.Command;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_EQ(OpenInBrowser(c.Link, system, cache), c.Started);
        if (c.Started) {
            ASSERT_EQ(system.Started.size(), 1u);
            EXPECT_EQ(system.Started[0].first, c.Program);
            EXPECT_EQ(system.Started[0].second, c.Link);
        } else {
            EXPECT_TRUE(system.Started.empty());
        }
    }
}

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
// detached start of a stand-in browser that records its arguments.
TEST(WebBrowserTest, OpensTheLinkInTheDesktopsDefaultBrowser) {
    test::TempDir root;
    const std::string top = root.Path().string();
    const std::filesystem::path browser = root / "Browser Folder/browser";
    const std::filesystem::path record = root / "arguments.txt";
    test::WriteFileBytes(browser, "#!/bin/sh\n"
                                  "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"" +
                                      record.string() +
                                      ".part\"\n"
                                      "mv \"" +
                                      record.string() + ".part\" \"" + record.string() + "\"\n");
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    test::WriteFileBytes(root / "data/applications/stand-in.desktop",
                         "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=\"" + browser.string() +
                             "\" --new-window %u\n");
    test::WriteFileBytes(root / "config/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=stand-in.desktop\n");
    test::ScopedEnv home("HOME", top + "/home");
    test::ScopedEnv config("XDG_CONFIG_HOME", top + "/config");
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", top + "/none");
    test::ScopedEnv data("XDG_DATA_HOME", top + "/data");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", top + "/none");
    test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");

    const std::string link = "http://127.0.0.1:8080/live stream?a=1&b='2'";
    ASSERT_TRUE(OpenInBrowser(link));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(record));
    EXPECT_EQ(test::ReadFileBytes(record), "1\n" + link);
}

} // namespace
} // namespace vistrel
