/*
 * Tests starting a detached program. A shell script records what it received: its argument count,
 * its session id, where its standard input points and each argument in brackets. Each argument
 * list is run through it, and the record is compared with what was passed. A second test checks
 * that paths which cannot be run report failure to the caller.
 */
#include "platform/Process.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vistrel {
namespace {

// The detached program runs on its own and may finish after the start call returns, so this polls
// for up to 20 seconds and returns false if the file never appears.
bool WaitForFile(const std::filesystem::path& path) {
    return test::WaitUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(20));
}

// A program that writes its argument count, its session, its standard input and each argument in
// brackets to a file, then moves the file into place so that it appears whole.
std::filesystem::path WriteRecorder(const test::TempDir& root, const std::filesystem::path& record) {
    // The folder name has a space, so the program path must reach the system as one piece.
    const std::filesystem::path program = root / "Recorder Folder/record";
    // The script reads field 6 of its own /proc stat line, which is the session id, and the target
    // of descriptor 0. It writes everything to a .part file and renames it, so a waiting reader
    // never sees a half-written record.
    test::WriteFileBytes(program,
                         "#!/bin/sh\n"
                         "out='" +
                             record.string() +
                             "'\n"
                             "{ printf '%s\\n' \"$#\"\n"
                             "  cut -d' ' -f6 /proc/$$/stat\n"
                             "  readlink /proc/$$/fd/0\n"
                             "  for argument; do printf '[%s]' \"$argument\"; done; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n");
    // Without the owner's run permission the start would fail before the script could record
    // anything.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

TEST(ProcessTest, RunsTheProgramDetachedWithExactlyItsArguments) {
    // The lists hold shell metacharacters, quotes, spaces, non-ASCII text, an empty argument, no
    // arguments at all, a newline and a tab. Each argument must arrive as exactly one argument,
    // byte for byte, with nothing run by a shell.
    const std::vector<std::string> argumentLists[] = {
        {"http://127.0.0.1:8080/live stream?a=1&b=2"},
        {R"(it's "quoted" $(touch pwned) `id` ; exit 3 | cat > x *)"},
        {"-x --new-window"},
        {"Fernsehen für alle ✓"},
        {""},
        {},
        {"run", "--branch=stable", "", "@@u", "http://127.0.0.1/a b", "@@", "line\nbreak", "tab\there"},
    };
    test::TempDir root;
    const std::filesystem::path record = root / "record.txt";
    const std::filesystem::path program = WriteRecorder(root, record);
    for (const std::vector<std::string>& arguments : argumentLists) {
        // {""} gives "[]" while {} gives "", and the count line separates them as 1 and 0.
        std::string expected;
        for (const std::string& argument : arguments) {
            expected += "[" + argument + "]";
        }
        SCOPED_TRACE(expected);
        // The record from the previous list is removed first; otherwise WaitForFile would find it
        // at once.
        std::filesystem::remove(record);
        ASSERT_TRUE(platform::StartDetachedProcess(program.string(), arguments));
        ASSERT_TRUE(WaitForFile(record));
        std::string written = test::ReadFileBytes(record);
        // The program runs in a session of its own; every other line is compared exactly.
        std::size_t firstLine = written.find('\n');
        // The first two newlines end the count line and the session line; npos means the recorder
        // wrote less than expected.
        std::size_t secondLine = written.find('\n', firstLine + 1);
        ASSERT_NE(secondLine, std::string::npos);
        EXPECT_EQ(written.substr(0, firstLine), std::to_string(arguments.size()));
        // The child's session id must differ from the test's own session (getsid(0)), which shows
        // it was moved into a new session.
        EXPECT_NE(written.substr(firstLine + 1, secondLine - firstLine - 1), std::to_string(getsid(0)));
        // Standard input must point to /dev/null, followed by the bracketed arguments exactly.
        EXPECT_EQ(written.substr(secondLine + 1), "/dev/null\n" + expected);
        // If the command substitution in the second list had been run by a shell, a file named
        // pwned would appear here.
        EXPECT_FALSE(std::filesystem::exists(root / "pwned"));
    }
}

// A missing file, a file without run permission, a folder and an empty path must each make the
// start return false, so the failure to run is reported back to the caller.
TEST(ProcessTest, ReportsAProgramThatCannotRun) {
    test::TempDir root;
    test::WriteFileBytes(root / "not-executable", "#!/bin/sh\n");
    std::filesystem::create_directories(root / "folder");
    const std::string programs[] = {
        (root / "missing").string(),
        (root / "not-executable").string(),
        (root / "folder").string(),
        "",
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(platform::StartDetachedProcess(program, {"http://127.0.0.1/"}));
    }
}

} // namespace
} // namespace vistrel
