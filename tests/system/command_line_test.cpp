/*
 * Checks the command-line text helpers against fixed strings: quoting the program part, cutting
 * off arguments, removing surrounding quotes, expanding %name% variables through the system
 * queries, and turning a leading device path into a drive path. The fake Windows machine supplies
 * the variables and the device-to-drive table.
 */
#include "system/CommandLine.h"

#include "FakeSystemQueries.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The input and the expected output for one call.
struct TextCase {
    const char* Input;
    const char* Expected;
};

TEST(CommandLineTest, QuoteCommandLineQuotesTheProgramPart) {
    // The program part ends right after the first known extension found, so "C:\x\lib.dll,Entry 1"
    // closes the quote after .dll and "C:\a.exe\b.exe" after the first .exe. With no extension,
    // the whole text is quoted, blanks and all, and an already quoted start is left alone.
    const TextCase cases[] = {
        {R"("C:\a b\x.exe" y)", R"("C:\a b\x.exe" y)"},
        {R"(C:\a b\x.exe y)", R"("C:\a b\x.exe" y)"},
        {R"(C:\A B\X.EXE)", R"("C:\A B\X.EXE")"},
        {R"(C:\x\lib.dll,Entry 1)", R"("C:\x\lib.dll",Entry 1)"},
        // The extensions are tried in a fixed order; the first one found decides.
        {R"(C:\drv.sys\setup.exe /q)", R"("C:\drv.sys\setup.exe" /q)"},
        {R"(C:\ctl.ocx\lib.dll x)", R"("C:\ctl.ocx\lib.dll" x)"},
        {R"(C:\a.exe\b.exe)", R"("C:\a.exe"\b.exe)"},
        {R"(C:\no extension here)", R"("C:\no extension here")"},
        {"/usr/bin/browser %u", R"("/usr/bin/browser %u")"},
        {"", R"("")"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(QuoteCommandLine(c.Input), c.Expected);
    }
}

TEST(CommandLineTest, RemoveArgumentsStopsAtTheFirstSpaceOutsideQuotes) {
    // Quotes are kept in the result and only protect blanks, so a"b c"d e gives a"b c"d. An
    // unterminated quote keeps the rest of the text, and a trailing space is dropped.
    const TextCase cases[] = {
        {R"("C:\a b\x.exe" -y z)", R"("C:\a b\x.exe")"},
        {R"(C:\x.exe -y)", R"(C:\x.exe)"},
        {R"(C:\x.exe)", R"(C:\x.exe)"},
        {R"(C:\x.exe )", R"(C:\x.exe)"},
        {R"(a"b c"d e)", R"(a"b c"d)"},
        {R"("unterminated quote x)", R"("unterminated quote x)"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(RemoveArguments(c.Input), c.Expected);
    }
}

TEST(CommandLineTest, UnquoteSpacesRemovesOnlySurroundingQuotes) {
    // Quotes are removed only when both the first and the last character is one, so "a"b keeps
    // both.
    const TextCase cases[] = {
        {R"("a b")", "a b"}, {R"("")", ""},          {R"("a)", R"("a)"},
        {R"(a")", R"(a")"},  {R"("a"b)", R"("a"b)"}, {"a b", "a b"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(UnquoteSpaces(c.Input), c.Expected);
    }
}

TEST(CommandLineTest, ExpandsSetVariablesAndKeepsTheRest) {
    // An unset name is left as written and a set but empty one disappears. A % with no closing
    // partner stays, as in 100% or the trailing % of a%Unset%b%. %% is not an escape here, and
    // adjacent variables expand one after the other.
    const TextCase cases[] = {
        {R"(%SystemRoot%\system32)", R"(C:\WINDOWS\system32)"},
        {R"(%Unset%\%SystemRoot%)", R"(%Unset%\C:\WINDOWS)"},
        {"%Empty%x", "x"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"a%Unset%b%", "a%Unset%b%"},
        {"%windir%%ProgramFiles%", R"(C:\WINDOWSC:\Program Files)"},
        {"no variables", "no variables"},
    };
    test::FakeSystemQueries system = test::WindowsMachine();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(ExpandEnvironmentVariables(c.Input, system), c.Expected);
    }
}

TEST(CommandLineTest, DeviceToDrivePathReplacesTheLeadingDevice) {
    // The device must match a whole path component, without regard to case. HarddiskVolume1x is
    // not volume 1, volume 10 maps to D:, and volume 2, which the fake does not map, is left
    // unchanged.
    const TextCase cases[] = {
        {R"(\Device\HarddiskVolume1\WINDOWS\notepad.exe)", R"(C:\WINDOWS\notepad.exe)"},
        {R"(\DEVICE\HARDDISKVOLUME1\x)", R"(C:\x)"},
        {R"(\Device\HarddiskVolume1)", "C:"},
        {R"(\Device\HarddiskVolume10\Games\game.exe)", R"(D:\Games\game.exe)"},
        {R"(\Device\HarddiskVolume1x\a)", R"(\Device\HarddiskVolume1x\a)"},
        {R"(\Device\HarddiskVolume2\a)", R"(\Device\HarddiskVolume2\a)"},
        // Only the device at the start is a device; the same text further on is a folder name.
        {R"(\Device\HarddiskVolume1\backup\Device\HarddiskVolume1\a)",
         R"(C:\backup\Device\HarddiskVolume1\a)"},
    };
    test::FakeSystemQueries system = test::WindowsMachine();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(DeviceToDrivePath(c.Input, system), c.Expected);
    }
}

TEST(CommandLineTest, DeviceToDrivePathOnASystemWithoutDrivesKeepsThePath) {
    // With this machine's own queries the device is not mapped, so the path comes back unchanged.
    const std::string path = R"(\Device\HarddiskVolume1\WINDOWS\notepad.exe)";
    EXPECT_EQ(DeviceToDrivePath(path, platform::GetSystemQueries()), path);
}

} // namespace
} // namespace vistrel
