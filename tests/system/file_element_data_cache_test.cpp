/*
 * Checks TFileElementDataCache, which maps a path to one stored TFileElementData holding its size,
 * last write time in days, a display path built from the folder table, and version texts read
 * through the system queries. Lookup returns a reference to that stored item and updates the same
 * item when the file's size or write time changed, reading version information again only then.
 * The tests use a fake Windows machine whose VersionReads counts version reads, and this machine's
 * own file system for the real-file cases.
 */
#include "system/FileElementDataCache.h"

#include "FakeSystemQueries.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The fake machine describes this path as a 1000-byte file with version texts.
const std::string kFirefox = R"(C:\Program Files\Mozilla Firefox\firefox.exe)";
// Write times are given in nanoseconds; one millisecond is 10^6 of them.
constexpr std::int64_t kMillisecond = 1'000'000;

TEST(FileElementDataCacheTest, LoadsAnItemOnFirstLookup) {
    test::FakeSystemQueries system = test::WindowsMachine();
    // The file gets size 7 and a write time of 946684800 s plus 43200 s, counted in nanoseconds.
    system.Files[R"(C:\WINDOWS\system32\shell32.dll)"] = {7, 946684800LL * 1'000'000'000 +
                                                                 43200LL * 1'000'000'000};
    TFolderTable folders;
    // Fill loads the fake's known folders, which is what lets display paths start with %system% or
    // %program_files%.
    folders.Fill(system);
    TFileElementDataCache cache(system, folders);

    const TFileElementData& shell = cache.Lookup(R"(C:\WINDOWS\system32\shell32.dll)");
    EXPECT_EQ(shell.Path, R"(C:\WINDOWS\system32\shell32.dll)");
    EXPECT_EQ(shell.DisplayPath, R"(%system%\shell32.dll)");
    EXPECT_EQ(shell.Size, 7);
    // 946684800 / 86400 is 10957 days; adding 25569 and half a day gives 36526.5.
    EXPECT_DOUBLE_EQ(shell.LastWriteTime, 36526.5); // 1 January 2000, noon

    const TFileElementData& firefox = cache.Lookup(kFirefox);
    EXPECT_EQ(firefox.FileDescription, "Firefox");
    EXPECT_EQ(firefox.FileVersion, "1.5.0.12");
    EXPECT_EQ(firefox.CompanyName, "Mozilla Corporation");
    EXPECT_EQ(firefox.DisplayPath, R"(%program_files%\Mozilla Firefox\firefox.exe)");

    // An unreadable file gets Size -1 and time 0 rather than an error.
    const TFileElementData& missing = cache.Lookup(R"(C:\missing.exe)");
    EXPECT_EQ(missing.Size, -1);
    EXPECT_EQ(missing.LastWriteTime, 0);
    EXPECT_EQ(missing.FileDescription, "");

    // An empty path gives Size 0, not the -1 of a missing file, and an empty display path.
    const TFileElementData& blank = cache.Lookup("");
    EXPECT_EQ(blank.Path, "");
    EXPECT_EQ(blank.Size, 0);
    EXPECT_EQ(blank.DisplayPath, "");
}

TEST(FileElementDataCacheTest, ConvertsLastWriteTimesToDays) {
    struct TimeCase {
        std::int64_t Nanoseconds;
        double Days;
    };
    // Days count from 25569.0 at the Unix epoch, one per 86400 s: minus one day gives 25568, and
    // six hours add 0.25.
    const TimeCase cases[] = {
        {0, 25569.0},
        {-86400LL * 1'000'000'000, 25568.0},
        {946684800LL * 1'000'000'000, 36526.0},
        {946684800LL * 1'000'000'000 + 6 * 3600LL * 1'000'000'000, 36526.25},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.Nanoseconds);
        // A default fake with one file is enough; no folders are filled.
        test::FakeSystemQueries system;
        system.Files["/f"] = {1, c.Nanoseconds};
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        EXPECT_DOUBLE_EQ(cache.Lookup("/f").LastWriteTime, c.Days);
    }
}

// A second lookup reads the version information again only when the file changed.
TEST(FileElementDataCacheTest, RefreshesAnItemWhenTheFileChanged) {
    // Reloaded says whether the second Lookup read version information again; Size and Description
    // are what the item must hold afterwards.
    struct RefreshCase {
        const char* Name;
        std::function<void(test::FakeSystemQueries&)> Change;
        bool Reloaded;
        std::int64_t Size;
        const char* Description;
    };
    // A write time 2 ms later counts as a change but 0.4 ms does not, so the tolerated difference
    // lies between these two values.
    const RefreshCase cases[] = {
        {"unchanged", [](test::FakeSystemQueries&) {}, false, 1000, "Firefox"},
        {"size changed", [](test::FakeSystemQueries& s) { s.Files[kFirefox].Size = 1001; }, true, 1001,
         "Firefox"},
        {"written 2 ms later",
         [](test::FakeSystemQueries& s) { s.Files[kFirefox].LastWriteNanoseconds += 2 * kMillisecond; }, true,
         1000, "Firefox"},
        {"written 0.4 ms later",
         [](test::FakeSystemQueries& s) { s.Files[kFirefox].LastWriteNanoseconds += 400'000; }, false, 1000,
         "Firefox"},
        {"new version texts",
         [](test::FakeSystemQueries& s) {
             s.Files[kFirefox].Size = 1200;
             s.Versions[kFirefox].FileDescription = "Firefox 2";
         },
         true, 1200, "Firefox 2"},
        // Texts that can no longer be read keep the values read before.
        {"version information gone",
         [](test::FakeSystemQueries& s) {
             s.Files[kFirefox].Size = 1300;
             s.Versions.clear();
         },
         true, 1300, "Firefox"},
        // Attributes that cannot be read leave the item as it was.
        {"file gone", [](test::FakeSystemQueries& s) { s.Files.erase(kFirefox); }, false, 1000, "Firefox"},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::FakeSystemQueries system = test::WindowsMachine();
        // A fixed starting time, so the offsets in the cases are added to a known value.
        system.Files[kFirefox].LastWriteNanoseconds = 1'700'000'000LL * 1'000'000'000;
        TFolderTable folders;
        TFileElementDataCache cache(system, folders);
        const TFileElementData& first = cache.Lookup(kFirefox);
        c.Change(system);
        const TFileElementData& second = cache.Lookup(kFirefox);
        // The same object is updated in place, so references from the first lookup stay valid and
        // see the new values.
        EXPECT_EQ(&second, &first);
        // One version read comes from the first lookup, plus one more only on a reload.
        EXPECT_EQ(system.VersionReads, c.Reloaded ? 2 : 1);
        EXPECT_EQ(second.Size, c.Size);
        EXPECT_EQ(second.FileDescription, c.Description);
    }
}

TEST(FileElementDataCacheTest, PathsInOtherLetterCaseShareOneItem) {
    test::FakeSystemQueries system = test::WindowsMachine();
    TFolderTable folders;
    TFileElementDataCache cache(system, folders);
    const TFileElementData& first = cache.Lookup(kFirefox);
    const TFileElementData& second = cache.Lookup(R"(c:\program files\MOZILLA FIREFOX\Firefox.exe)");
    // On the Windows fake the key ignores case, so both spellings reach one item holding the
    // fake's data.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Size, 1000);
    EXPECT_EQ(second.FileDescription, "Firefox");
}

// On Linux the names prog and PROG are two files: each lookup describes the file asked for, even
// when both have the same size and time.
TEST(FileElementDataCacheTest, TellsLinuxFilesOfOtherLetterCaseApart) {
    test::TempDir root;
    const std::string lower = (root / "prog").string();
    const std::string upper = (root / "PROG").string();
    test::WriteFileBytes(lower, "123");
    test::WriteFileBytes(upper, "abc");
    // Both files hold 3 bytes and now share a write time, so only the name tells them apart.
    std::filesystem::last_write_time(upper, std::filesystem::last_write_time(lower));
    TFolderTable folders;
    TFileElementDataCache cache(platform::GetSystemQueries(), folders);

    EXPECT_EQ(cache.Lookup(lower).Path, lower);
    const TFileElementData& item = cache.Lookup(upper);
    EXPECT_EQ(item.Path, upper);
    EXPECT_EQ(item.DisplayPath, upper);
    // The new size makes the next lookup of the upper-case name refresh.
    test::WriteFileBytes(upper, "abcde");
    EXPECT_EQ(cache.Lookup(upper).Size, 5);
    EXPECT_EQ(cache.Lookup(lower).Size, 3);
    // Both names share one stored item because its key ignores case. Each lookup refills it for
    // the file asked for, so an earlier reference shows whichever of the two was looked up last.
    EXPECT_EQ(&cache.Lookup(lower), &item);
}

TEST(FileElementDataCacheTest, FollowsARealFileAsItChanges) {
    test::TempDir root;
    const std::filesystem::path file = root / "browser";
    test::WriteFileBytes(file, "#!/bin/sh\n");
    // The write time is converted from file_clock to the system clock; seconds divided by 86400,
    // plus 25569, give the expected days.
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(file));
    const double expectedDays =
        25569.0 + std::chrono::duration<double>(written.time_since_epoch()).count() / 86400.0;
    TFolderTable folders;
    TFileElementDataCache cache(platform::GetSystemQueries(), folders);

    const TFileElementData& item = cache.Lookup(file.string());
    // "#!/bin/sh\n" is 10 bytes.
    EXPECT_EQ(item.Size, 10);
    EXPECT_NEAR(item.LastWriteTime, expectedDays, 1e-8);
    // A shell script has no version information, so the text stays empty.
    EXPECT_EQ(item.FileVersion, "");

    test::WriteFileBytes(file, "#!/bin/sh\nexit 0\n");
    // The cache picks up the 17 bytes written after the first lookup.
    EXPECT_EQ(cache.Lookup(file.string()).Size, 17);

    std::filesystem::remove(file);
    // Once the file is gone, the item keeps its last values instead of turning into a missing-file
    // item with Size -1.
    EXPECT_EQ(cache.Lookup(file.string()).Size, 17);
}

} // namespace
} // namespace vistrel
