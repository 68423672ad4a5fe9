/*
 * Tests the Linux system query object. It reads a file's size and last write time in nanoseconds,
 * checks that a path's long form is the path itself and that there are no logical drives, and
 * checks that an empty environment variable is told apart from one that is unset.
 */
#include "platform/SystemQueries.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(SystemQueriesTest, ReadsFileAttributes) {
    test::TempDir root;
    const std::filesystem::path file = root / "data.bin";
    test::WriteFileBytes(file, std::string(1234, 'x'));
    // The stamp is 1,600,000,000 s plus 250 ms. The expected 1,600,000,000,250,000,000 ns is
    // seconds × 10^9 + 250 × 10^6, so the part below a second is kept.
    const auto stamp = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000)) + std::chrono::milliseconds(250));
    std::filesystem::last_write_time(file, stamp);

    const platform::ISystemQueries& system = platform::GetSystemQueries();
    auto attributes = system.ReadFileAttributes(file.string());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->Size, 1234);
    EXPECT_EQ(attributes->LastWriteNanoseconds, 1'600'000'000'250'000'000);

    // A missing file and an empty path both give no attributes rather than zeros.
    EXPECT_FALSE(system.ReadFileAttributes((root / "missing").string()));
    EXPECT_FALSE(system.ReadFileAttributes(""));
}

TEST(SystemQueriesTest, LongNamesAndEnvironmentOnLinux) {
    test::TempDir root;
    test::WriteFileBytes(root / "Long File Name.txt", "x");
    const platform::ISystemQueries& system = platform::GetSystemQueries();
    // Names have no short form here: an existing path is its own long form.
    EXPECT_EQ(system.LongPathName((root / "Long File Name.txt").string()),
              (root / "Long File Name.txt").string());
    // A short-form name that does not exist on disk has no long form.
    EXPECT_FALSE(system.LongPathName((root / "LONGFI~1.TXT").string()));
    EXPECT_EQ(system.LogicalDrives(), 0u);

    test::ScopedEnv set("VISTREL_TEST_SET", "value");
    test::ScopedEnv empty("VISTREL_TEST_EMPTY", "");
    EXPECT_EQ(system.Environment("VISTREL_TEST_SET"), "value");
    // A variable set to "" gives an empty string, while an unset one gives no value at all.
    EXPECT_EQ(system.Environment("VISTREL_TEST_EMPTY"), "");
    EXPECT_FALSE(system.Environment("VISTREL_TEST_NEVER_SET"));
}

} // namespace
} // namespace vistrel
