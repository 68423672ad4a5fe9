/*
 * Checks that CopyFileNoReplace copies only regular files, never overwrites an existing
 * destination and reports each failure as a std::errc, and that IsRegularFile accepts only regular
 * files.
 */
#include "platform/FileCopy.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vistrel {
namespace {

TEST(FileCopyTest, CopiesRegularFilesOnlyAndNeverReplaces) {
    test::TempDir root;
    // The explicit length of 9 keeps the embedded NUL, which a plain C string would cut off; the
    // 200000 bytes that follow make the file larger than a small buffer.
    const std::string bytes = std::string("\xEF\xBB\xBF<a>\0\r\n", 9) + std::string(200000, 'z');
    test::WriteFileBytes(root / "source", bytes);
    test::WriteFileBytes(root / "taken", "earlier copy");
    std::filesystem::create_directory(root / "folder");
    // Opening a pipe for reading would wait for a writer that never comes.
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);

    struct CopyCase {
        const char* From;
        const char* To;
        std::errc Error; // errc{} for success
    };
    // A directory or FIFO source gives invalid_argument; a missing source or a missing destination
    // folder gives no_such_file_or_directory.
    const CopyCase cases[] = {
        {"source", "copy", std::errc{}},
        {"source", "taken", std::errc::file_exists},
        {"missing", "from-missing", std::errc::no_such_file_or_directory},
        {"folder", "from-folder", std::errc::invalid_argument},
        {"pipe", "from-pipe", std::errc::invalid_argument},
        {"source", "no-folder/copy", std::errc::no_such_file_or_directory},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.From + std::string(" -> ") + c.To);
        std::error_code error = platform::CopyFileNoReplace((root / c.From).string(), (root / c.To).string());
        EXPECT_EQ(error, c.Error == std::errc{} ? std::error_code() : std::make_error_code(c.Error));
        // The destination must exist only after a success or when it was already there, so no
        // failed copy leaves a partial file.
        EXPECT_EQ(std::filesystem::exists(root / c.To),
                  c.Error == std::errc{} || c.Error == std::errc::file_exists);
    }
    EXPECT_EQ(test::ReadFileBytes(root / "copy"), bytes);
    // The existing file keeps its earlier contents, and the source is left unchanged.
    EXPECT_EQ(test::ReadFileBytes(root / "taken"), "earlier copy");
    EXPECT_EQ(test::ReadFileBytes(root / "source"), bytes);

    EXPECT_TRUE(platform::IsRegularFile((root / "source").string()));
    EXPECT_FALSE(platform::IsRegularFile((root / "folder").string()));
    EXPECT_FALSE(platform::IsRegularFile((root / "pipe").string()));
    // A missing path is reported as not regular rather than as an error.
    EXPECT_FALSE(platform::IsRegularFile((root / "missing").string()));
}

} // namespace
} // namespace vistrel
