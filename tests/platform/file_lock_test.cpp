/*
 * Tests the file lock and the per-user runtime folder. One lock path is passed among three lock
 * objects, through a release and the end of a scope, and then a path inside a folder that does not
 * exist is tried. XDG_RUNTIME_DIR is set first to a usable folder and then to values that cannot
 * be used; for the latter, the fallback folder under /tmp is checked for its name, type, mode and
 * owner.
 */
#include "platform/FileLock.h"
#include "platform/RuntimeFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {
namespace {

using TResult = platform::TFileLock::TResult;

TEST(FileLockTest, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
    test::TempDir folder;
    const std::string path = (folder / "copy.lock").string();
    platform::TFileLock first;
    platform::TFileLock second;
    EXPECT_EQ(first.TryLock(path), TResult::Locked);
    EXPECT_EQ(second.TryLock(path), TResult::HeldByAnother);
    EXPECT_FALSE(second.Locked());
    first.Unlock();
    // Once Unlock has run, the path is free for the second object, so the lock is given up by
    // Unlock and not only when first is destroyed.
    EXPECT_EQ(second.TryLock(path), TResult::Locked);
    {
        platform::TFileLock third;
        // A fresh object in its own scope still sees second holding the lock. Its failed try
        // leaves it holding nothing when the scope ends.
        EXPECT_EQ(third.TryLock(path), TResult::HeldByAnother);
    }
    // The lock file's folder is missing, so the file cannot be opened at all; that is reported as
    // Unavailable, not as HeldByAnother.
    EXPECT_EQ(platform::TFileLock().TryLock((folder / "missing/copy.lock").string()), TResult::Unavailable);
}

TEST(RuntimeFolderTest, TheSessionFolderElseAPrivateFolderInTmp) {
    test::TempDir session;
    {
        // The value is given with a trailing slash and the answer is expected without it, so the
        // slash is trimmed.
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", session.Path().string() + "/");
        EXPECT_EQ(platform::UserRuntimeFolder(), session.Path().string());
    }
    // An empty value and a folder that does not exist must both lead to the same fallback, which
    // is named after the user id.
    for (const char* unusable : {"", "/nonexistent/runtime"}) {
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", unusable);
        const std::string fallback = "/tmp/vistrel-" + std::to_string(::getuid());
        EXPECT_EQ(platform::UserRuntimeFolder(), fallback) << unusable;
        struct stat info {};
        // lstat reports a symbolic link at that name as a link, not as the folder it points to, so
        // the S_ISDIR check below would fail for one.
        ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Only the owner may read, write or enter the fallback folder: 0700 after masking off the
        // type bits.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }
}

} // namespace
} // namespace vistrel
