/*
 * Checks TFileElement, which turns a stored program reference into a file name and gets its size
 * and version texts from a TFileElementDataCache. Windows forms run against the fake Windows
 * machine, and Linux forms against this machine with files in a temporary folder. Each row gives
 * the text, the resolved name and the size, where -1 means no file was found under that name.
 */
#include "system/FileElement.h"

#include "FakeSystemQueries.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct ResolveCase {
    const char* Text;
    const char* FileName;
    std::int64_t Size;
};

// The forms in which Windows stores references to programs, on a fake Windows machine.
TEST(FileElementTest, ResolvesWindowsForms) {
    const ResolveCase cases[] = {
        // The shell's open command for HTTP, quoted program with arguments.
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")",
         R"(C:\Program Files\Mozilla Firefox\firefox.exe)", 1000},
        {R"(C:\Program Files\Internet Explorer\iexplore.exe -nohome)",
         R"(C:\Program Files\Internet Explorer\iexplore.exe)", 2000},
        {R"(C:\PROGRA~1\INTERN~1\iexplore.exe)", R"(C:\Program Files\Internet Explorer\iexplore.exe)", 2000},
        {R"("C:\Program Files\My App\app" --run)", R"(C:\Program Files\My App\app)", 3000},
        {R"(%SystemRoot%\system32\rundll32.exe url.dll,FileProtocolHandler %1)",
         R"(C:\WINDOWS\system32\rundll32.exe)", 4000},
        {R"(\??\C:\WINDOWS\system32\drivers\x.sys)", R"(C:\WINDOWS\system32\drivers\x.sys)", 6000},
        {R"(\\?\C:\WINDOWS\system32\drivers\x.sys)", R"(C:\WINDOWS\system32\drivers\x.sys)", 6000},
        {R"(\SystemRoot\System32\drivers\x.sys)", R"(C:\WINDOWS\System32\drivers\x.sys)", 6000},
        {R"(system32\drivers\x.sys)", R"(C:\WINDOWS\system32\drivers\x.sys)", 6000},
        {R"(\Device\HarddiskVolume1\WINDOWS\notepad.exe)", R"(C:\WINDOWS\notepad.exe)", 5001},
        // Volume 1 is a text prefix of volume 10 but not its device.
        {R"(\device\harddiskvolume10\Games\game.exe)", R"(D:\Games\game.exe)", 7000},
        {R"(\Device\HarddiskVolume7\x.exe)", R"(\Device\HarddiskVolume7\x.exe)", -1},
        {"notepad.exe", R"(C:\WINDOWS\system32\notepad.exe)", 5000},
        {"notepad.exe readme.txt", "notepad.exe readme.txt", -1},
        {"wordpad.exe", "wordpad.exe", -1},
        // .exe is looked for before .sys, wherever .sys stands.
        {R"(C:\Tools\drv.sys\setup.exe /q)", R"(C:\Tools\drv.sys\setup.exe)", 8000},
        {R"(%Unset%\app.exe -x)", R"(%Unset%\app.exe)", -1},
        {R"(::{450D8FBA-AD25-11D0-98A8-0800361B1103}\Tools\app.exe)",
         R"(C:\Users\Änne\Documents\Tools\app.exe)", 9000},
        {"", "", 0},
    };
    // One cache serves every case.
    test::FakeSystemQueries system = test::WindowsMachine();
    TFolderTable folders;
    TFileElementDataCache cache(system, folders);
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // FileName and Size come from the resolution done in the constructor.
        TFileElement element(c.Text, system, cache);
        EXPECT_EQ(element.FileName(), c.FileName);
        EXPECT_EQ(element.Size(), c.Size);
    }
}

TEST(FileElementTest, TakesVersionTextsFromTheCache) {
    test::FakeSystemQueries system = test::WindowsMachine();
    TFolderTable folders;
    TFileElementDataCache cache(system, folders);

    // Description, version and company come from the cache's item for the resolved file.
    TFileElement firefox(R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")", system, cache);
    EXPECT_EQ(firefox.Description(), "Firefox");
    EXPECT_EQ(firefox.FileVersion(), "1.5.0.12");
    EXPECT_EQ(firefox.CompanyName(), "Mozilla Corporation");

    // A file the fake has no version texts for gives empty strings, not an error.
    TFileElement notepad("notepad.exe", system, cache);
    EXPECT_EQ(notepad.Description(), "");
    EXPECT_EQ(notepad.FileVersion(), "");
    EXPECT_EQ(notepad.CompanyName(), "");

    // An empty text does not consult the cache.
    int reads = system.VersionReads;
    // The counter is compared before and after, so any version read for the empty text would show.
    TFileElement empty("", system, cache);
    EXPECT_EQ(system.VersionReads, reads);
}

// Replaces each {T} with the root. Searching again after the inserted text means a root that
// itself contains {T} cannot make the loop repeat forever.
std::string Replaced(std::string text, const std::string& root) {
    for (std::size_t at = text.find("{T}"); at != std::string::npos;
         at = text.find("{T}", at + root.size())) {
        text.replace(at, 3, root);
    }
    return text;
}

// The same steps on this machine's own system, with Linux paths.
TEST(FileElementTest, ResolvesLinuxForms) {
    test::TempDir root;
    const std::string top = root.Path().string();
    // An executable script in bin, found through PATH for the bare name prog.
    test::WriteFileBytes(root / "bin/prog", "#!/bin/sh\n");
    std::filesystem::permissions(root / "bin/prog", std::filesystem::perms::owner_all);
    // The folder name has a blank, so quotes or an extension must mark where the path ends.
    test::WriteFileBytes(root / "My Programs/viewer", "#!/bin/sh\nexit 0\n");
    // A two-byte file whose .exe extension alone ends the path, on Linux too.
    test::WriteFileBytes(root / "My Programs/app.exe", "MZ");
    // PATH holds only the temporary bin folder.
    test::ScopedEnv path("PATH", top + "/bin");
    // Set so that %VISTREL_TEST_ROOT% in a reference expands to the temporary folder.
    test::ScopedEnv variable("VISTREL_TEST_ROOT", top);

    // As on Windows, arguments after a bare name stop the PATH search. The expected names are
    // templates whose {T} becomes the temporary folder.
    const ResolveCase cases[] = {
        {"prog", "{T}/bin/prog", 10},
        {"prog --flag", "prog --flag", -1},
        {R"("{T}/My Programs/viewer" --new-window %u)", "{T}/My Programs/viewer", 17},
        {"{T}/My Programs/app.exe -x", "{T}/My Programs/app.exe", 2},
        // Without a quote or a known extension the whole text counts as the path.
        {"{T}/My Programs/viewer --new-window", "{T}/My Programs/viewer --new-window", -1},
        {"%VISTREL_TEST_ROOT%/bin/prog", "{T}/bin/prog", 10},
        {"{T}/missing", "{T}/missing", -1},
        {"", "", 0},
    };
    TFolderTable folders;
    // The cache and each element use this machine's own queries.
    TFileElementDataCache cache(platform::GetSystemQueries(), folders);
    for (const ResolveCase& c : cases) {
        // Both the input and the expected name get the real folder before the comparison.
        const std::string text = Replaced(c.Text, top);
        SCOPED_TRACE(text);
        TFileElement element(text, platform::GetSystemQueries(), cache);
        EXPECT_EQ(element.FileName(), Replaced(c.FileName, top));
        EXPECT_EQ(element.Size(), c.Size);
    }
}

} // namespace
} // namespace vistrel
