/*
 * Tests the search for a bare program name along PATH. Shell stubs are placed in two folders, some
 * with and some without the owner's run permission, next to folders that share a searched name.
 * PATH is then set with empty, relative and slash-ended entries, and each name is checked against
 * the full path expected, or against no result.
 */
#include "platform/PathSearch.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(PathSearchTest, FindsExecutablesInThePathFoldersInOrder) {
    test::TempDir root;
    const std::string top = root.Path().string();
    // Writes a stub script and gives it either every owner permission or only read and write. The
    // latter gives a file that exists but cannot be run.
    auto program = [&root](const std::string& name, bool executable) {
        test::WriteFileBytes(root / name, "#!/bin/sh\n");
        std::filesystem::permissions(root / name, executable ? std::filesystem::perms::owner_all
                                                             : std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_write);
    };
    program("first/both", true);
    program("second/both", true);
    // first/plain cannot be run, so the search must move on to second/plain instead of stopping at
    // the first match.
    program("first/plain", false);
    program("second/plain", true);
    program("second/only", true);
    // Folders carry an execute bit too, yet a folder named like the program must never be
    // returned.
    std::filesystem::create_directories(root / "first/folder");
    std::filesystem::create_directories(root / "second/folder");

    struct SearchCase {
        std::string Name;
        std::optional<std::string> Expected;
    };
    const SearchCase cases[] = {
        {"both", top + "/first/both"},
        {"plain", top + "/second/plain"}, // a file without the run permission is passed over
        {"only", top + "/second/only"},
        {"folder", std::nullopt},
        {"missing", std::nullopt},
        {"first/both", std::nullopt}, // not a bare name
        {"", std::nullopt},
    };
    // Relative and empty entries are skipped, so nothing depends on the current folder.
    test::ScopedEnv path("PATH", "::relative:" + top + "/first/:" + top + "/second");
    // The first PATH folder is written as top + "/first/", but the expected answer is top +
    // "/first/both" with a single slash, so the entry's trailing slash is not doubled.
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(platform::FindProgramOnPath(c.Name), c.Expected);
    }
}

} // namespace
} // namespace vistrel
