/*
 * Checks that StartDetachedProcess runs a program with exactly one argument, passed byte for byte
 * without a shell, in a new session and with standard input from /dev/null, and that it reports
 * programs that cannot run. A shell script written by WriteRecorder saves what it sees to a record
 * file, and WaitForFile polls for that file because it appears only after the child has run.
 */
#include "platform/Process.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vistrel {
namespace {

bool WaitForFile(const std::filesystem::path& path) {
    // Polls every 10 ms and gives up after 20 seconds, returning false so the test fails instead
    // of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program that writes its argument count, its session, its standard input and its first
// argument to a file, then moves the file into place so that it appears whole.
std::filesystem::path WriteRecorder(const test::TempDir& root, const std::filesystem::path& record) {
    // The folder name contains a blank, so a program path that was split on blanks would not be
    // found.
    const std::filesystem::path program = root / "Recorder Folder/record";
    // Field 6 of /proc/$$/stat is the session ID, readlink of fd 0 names what standard input is
    // bound to, and printf '%s' writes the argument with no trailing newline; the final mv renames
    // in one step, so the record never appears half written.
    test::WriteFileBytes(program, "#!/bin/sh\n"
                                  "out='" +
                                      record.string() +
                                      "'\n"
                                      "{ printf '%s\\n' \"$#\"\n"
                                      "  cut -d' ' -f6 /proc/$$/stat\n"
                                      "  readlink /proc/$$/fd/0\n"
                                      "  printf '%s' \"$1\"; } > \"$out.part\"\n"
                                      "mv \"$out.part\" \"$out\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

TEST(ProcessTest, RunsTheProgramDetachedWithExactlyOneArgument) {
    // A URL with blanks and ampersands, shell metacharacters, text that looks like options,
    // non-ASCII text and the empty string must each reach the program unchanged as a single
    // argument.
    const std::string arguments[] = {
        "http://127.0.0.1:8080/live stream?a=1&b=2",
        R"(it's "quoted" $(touch pwned) `id` ; exit 3 | cat > x *)",
        "-x --new-window",
        "Fernsehen für alle ✓",
        "",
    };
    test::TempDir root;
    const std::filesystem::path record = root / "record.txt";
    const std::filesystem::path program = WriteRecorder(root, record);
    for (const std::string& argument : arguments) {
        SCOPED_TRACE(argument);
        // Removes the previous argument's record, so WaitForFile cannot return early on a stale
        // file.
        std::filesystem::remove(record);
        ASSERT_TRUE(platform::StartDetachedProcess(program.string(), argument));
        ASSERT_TRUE(WaitForFile(record));
        std::string written = test::ReadFileBytes(record);
        // The program runs in a session of its own; every other line is compared exactly.
        std::size_t firstLine = written.find('\n');
        std::size_t secondLine = written.find('\n', firstLine + 1);
        ASSERT_NE(secondLine, std::string::npos);
        // "1" even for the empty argument and for those with blanks, so nothing is split or
        // dropped.
        EXPECT_EQ(written.substr(0, firstLine), "1");
        // The session line must differ from the test's own session, since getsid(0) gives the
        // caller's.
        EXPECT_NE(written.substr(firstLine + 1, secondLine - firstLine - 1), std::to_string(getsid(0)));
        // readlink's output ends in a newline and the argument follows with none, so the rest must
        // be exactly "/dev/null\n" plus the argument.
        EXPECT_EQ(written.substr(secondLine + 1), "/dev/null\n" + argument);
        EXPECT_FALSE(std::filesystem::exists(root / "pwned"));
    }
}

TEST(ProcessTest, ReportsAProgramThatCannotRun) {
    test::TempDir root;
    // The script is written but never made executable.
    test::WriteFileBytes(root / "not-executable", "#!/bin/sh\n");
    std::filesystem::create_directories(root / "folder");
    const std::string programs[] = {
        (root / "missing").string(),
        (root / "not-executable").string(),
        (root / "folder").string(),
        "",
    };
    // A missing file, a non-executable file, a directory and an empty path must all be reported as
    // a false return.
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(platform::StartDetachedProcess(program, "http://127.0.0.1/"));
    }
}

} // namespace
} // namespace vistrel
