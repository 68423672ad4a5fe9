/*
 * Checks how TChannelManager and TSettings behave when a write fails, through a size cap on
 * written files, a folder standing where a file should be, and a data folder that cannot be
 * created. In each case the old file on disk stays whole, the change stays in memory, and no
 * temporary file is left in the folder. The last test places leftover temporary files of several
 * names and ages and checks which ones are removed when a manager or the settings start up.
 * CoreFolders supplies the program and data folders, and each manager gets its data folder from a
 * lambda.
 */
#include "core/ChannelManager.h"
#include "core/Settings.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::FolderEntries;
using test::FileSizeLimit;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Both data files start as copies of the same fixture. The cap is the old file's size plus 100
// bytes, so a file that also holds a 4000-character link cannot be written.
TEST(FailedWrites, AFullDiskLeavesTheOldFileWholeAndTheChangeInMemory) {
    CoreFolders folders;
    folders.PutDataFile("custom.xml", "custom_rules.xml");
    folders.PutDataFile("favorites.xml", "custom_rules.xml");
    const std::string old = ReadFileBytes(folders.DataFile("custom.xml"));
    std::string dataFolder = folders.DataFolder();
    // The lambda holds a copy of the folder string, so the manager can ask for its data folder at
    // any time.
    TChannelManager manager(folders.ProgramFolder(), [dataFolder] { return dataFolder; });

    const std::string longLink = "http://example.invalid/" + std::string(4000, 'x');
    {
        FileSizeLimit limit(old.size() + 100);
        manager.AddCustomChannel("Too long to fit", longLink);
        manager.AddFavorite(TChannel("Too long to fit", longLink));
    }
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), old);
    EXPECT_EQ(ReadFileBytes(folders.DataFile("favorites.xml")), old);
    // The fixture holds four custom channels, so five means the rejected write still kept the new
    // channel in memory, at index 4.
    EXPECT_EQ(manager.CustomChannelCount(), 5);
    EXPECT_EQ(manager.CustomChannels(4).Link(), longLink);
    // The name "x" differs from the stored one, so the favorite is found here by its link.
    EXPECT_TRUE(manager.IsFavorite(TChannel("x", longLink)));
    // No half-written temporary file is left behind.
    EXPECT_EQ(FolderEntries(folders.DataFolder()), (std::vector<std::string>{"custom.xml", "favorites.xml"}));

    // The next change that fits writes everything kept in memory.
    manager.RemoveCustomChannel(manager.CustomChannels(0));
    // A second manager reads only what is on disk. After one removal, four channels with the long
    // link at index 3 show that the write following the failure saved every change made in memory.
    TChannelManager reloaded(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
    ASSERT_EQ(reloaded.CustomChannelCount(), 4);
    EXPECT_EQ(reloaded.CustomChannels(3).Link(), longLink);
}

// A folder takes the custom file's path. Adding a channel must neither throw nor touch that folder
// or its content, and it must leave no temporary file beside it.
TEST(FailedWrites, AFolderInPlaceOfTheFileIsLeftAloneSilently) {
    CoreFolders folders;
    // The folder gets a file inside it, so a plain removal of an empty directory would not make it
    // disappear.
    std::filesystem::create_directory(folders.DataFile("custom.xml"));
    WriteFileBytes(folders.DataFile("custom.xml") / "keep", "kept");
    std::string dataFolder = folders.DataFolder();
    TChannelManager manager(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
    manager.AddCustomChannel("Mine", "http://example.invalid/mine");
    EXPECT_EQ(manager.CustomChannelCount(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folders.DataFile("custom.xml")));
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml") / "keep"), "kept");
    EXPECT_EQ(FolderEntries(folders.DataFolder()), (std::vector<std::string>{"custom.xml"}));
}

// The data folder's path runs through a regular file, so the folder cannot be created. Both
// changes must still be counted in memory, and the blocking file must keep its content.
TEST(FailedWrites, ADataFolderThatCannotBeCreatedLosesNoChangeInMemory) {
    CoreFolders folders;
    WriteFileBytes(folders.Root() / "blocker", "a file where a folder should be");
    std::string dataFolder = (folders.Root() / "blocker" / "Vistrel").string() + "/";
    TChannelManager manager(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
    manager.AddCustomChannel("Mine", "http://example.invalid/mine");
    manager.AddFavorite(manager.CustomChannels(0));
    EXPECT_EQ(manager.CustomChannelCount(), 1);
    EXPECT_EQ(manager.FavoriteCount(), 1);
    EXPECT_EQ(ReadFileBytes(folders.Root() / "blocker"), "a file where a folder should be");
}

// A 4000-character language against a 1000-byte cap makes SaveObject fail and return false. The
// old file and the folder listing must stay as they were, and a save after the cap is lifted must
// replace the file.
TEST(FailedWrites, ASettingsFileThatCannotBeReplacedKeepsTheOldOne) {
    CoreFolders folders;
    TSettings settings;
    const std::string path = settings.DataFolder() + "TSettings.xml";
    WriteFileBytes(path, "old settings");
    settings.SetLanguage(std::string(4000, 'd'));
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(settings.SaveObject(settings));
    }
    EXPECT_EQ(ReadFileBytes(path), "old settings");
    EXPECT_EQ(FolderEntries(settings.DataFolder()), (std::vector<std::string>{"TSettings.xml"}));
    EXPECT_TRUE(settings.SaveObject(settings));
    EXPECT_NE(ReadFileBytes(path), "old settings");
}

// Puts a file in the folder, last written `age` ago.
void PutAgedFile(const std::filesystem::path& path, std::chrono::seconds age) {
    WriteFileBytes(path, "half a file");
    // The modification time is set back by `age`, so the startup cleanup sees the file as old
    // (five minutes) or fresh (one second).
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

TEST(FailedWrites, TemporaryFilesOfKilledWritesAreRemovedAtTheNextStart) {
    CoreFolders folders;
    const auto old = std::chrono::minutes(5);
    const auto fresh = std::chrono::seconds(1);
    struct Leftover {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    };
    // Only the first two entries are removed: a dot, a managed file's name, a dot and six letters
    // or digits, and an old modification time. Suffixes of three or seven characters, suffixes
    // with '-' or '_', a missing leading dot and another file's name are all kept.
    const Leftover leftovers[] = {
        {".custom.xml.a1B2c3", old, true},
        {".favorites.xml.ZZZZZZ", old, true},
        // A write that may still be under way in another process.
        {".custom.xml.Fresh1", fresh, false},
        // Not of the program's own pattern.
        {".custom.xml.abc", old, false},
        {".custom.xml.abcdefg", old, false},
        {".custom.xml.ab-c_d", old, false},
        {"custom.xml.a1B2c3", old, false},
        {".other.xml.a1B2c3", old, false},
        {".custom.xml.unreadable-1", old, false},
        {"notes.txt", old, false},
    };
    for (const Leftover& leftover : leftovers) {
        PutAgedFile(folders.DataFile(leftover.name), leftover.age);
    }
    // A folder of the pattern is no temporary file of the program.
    std::filesystem::create_directory(folders.DataFile(".favorites.xml.folder"));
    std::filesystem::last_write_time(folders.DataFile(".favorites.xml.folder"),
                                     std::filesystem::file_time_type::clock::now() - old);

    std::string dataFolder = folders.DataFolder();
    // Constructing the manager is what runs the cleanup; nothing else touches the folder between
    // placing the files and checking them.
    TChannelManager manager(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(std::filesystem::exists(folders.DataFile(leftover.name)), !leftover.removed)
            << leftover.name;
    }

    // The settings clean their own file's leftovers when they read it.
    const std::string settingsFolder = TSettings().DataFolder();
    // The six-digit suffix on an old file is removed when TSettings is constructed, while the
    // fresh file of the same pattern is kept.
    PutAgedFile(settingsFolder + ".TSettings.xml.000000", old);
    PutAgedFile(settingsFolder + ".TSettings.xml.Fresh2", fresh);
    TSettings settings;
    EXPECT_FALSE(std::filesystem::exists(settingsFolder + ".TSettings.xml.000000"));
    EXPECT_TRUE(std::filesystem::exists(settingsFolder + ".TSettings.xml.Fresh2"));
    // The folder that matches the pattern survives both the manager's cleanup and the settings'
    // cleanup.
    EXPECT_TRUE(std::filesystem::is_directory(folders.DataFile(".favorites.xml.folder")));
}

} // namespace
} // namespace vistrel
