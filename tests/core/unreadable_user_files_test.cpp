/*
 * Checks what the channel manager does with a user's custom.xml or favorites.xml that reads as an
 * empty list. Before it first rewrites such a file, it keeps a byte-for-byte copy named after the
 * file, a time and, where needed, a number. A readable file, a missing file or a folder gets no
 * copy. Bytes that cannot be copied stay in place until a later change can copy them. Each case
 * uses its own CoreFolders and reads results back from disk.
 */
#include "core/ChannelManager.h"
#include "core/DirectoryFiles.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::FileSizeLimit;
using test::FolderEntries;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kFileStart = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kLink = "http://example.invalid/new";

// The exact bytes the program is expected to write for a list holding the one channel name with
// kLink.
std::string OneChannelFile(const std::string& name) {
    return kFileStart + "<Channels><channel><name>" + name + "</name><link>" + kLink +
           "</link></channel></Channels>\n";
}

std::unique_ptr<TChannelManager> LoadManager(const CoreFolders& folders) {
    std::string dataFolder = folders.DataFolder();
    // The data folder is captured by value, so the lambda does not refer back to the folders
    // object.
    return std::make_unique<TChannelManager>(folders.ProgramFolder(), [dataFolder] { return dataFolder; });
}

// The kept copies of one of the user's files: name and bytes. Fails the test for a name that
// does not have the kept-copy form.
std::map<std::string, std::string> KeptCopies(const CoreFolders& folders, const std::string& file) {
    // Escapes every dot of the file name, then appends the copy suffix: "custom.xml" matches
    // "custom.xml.unreadable-20261212-101010" and "custom.xml.unreadable-20261212-101010-2".
    const std::regex form(std::regex_replace(file, std::regex(R"(\.)"), R"(\.)") +
                          R"(\.unreadable-[0-9]{8}-[0-9]{6}(-[0-9]+)?)");
    std::map<std::string, std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folders.DataFolder())) {
        const std::string name = entry.path().filename().string();
        // A prefix test on the name plus a dot, so the live file itself ("custom.xml") is never
        // counted as a copy.
        if (name.rfind(file + ".", 0) == 0) {
            EXPECT_TRUE(std::regex_match(name, form)) << name;
            copies[name] = ReadFileBytes(entry.path());
        }
    }
    return copies;
}

std::vector<std::string> CopyBytes(const std::map<std::string, std::string>& copies) {
    std::vector<std::string> bytes;
    for (const auto& [name, content] : copies) {
        bytes.push_back(content);
    }
    // Sorted, so a comparison looks only at the bytes kept, not at the names or how many copies
    // share a time.
    std::sort(bytes.begin(), bytes.end());
    return bytes;
}

// Each file that reads as an empty list is kept aside, byte for byte, before its first rewrite,
// and only then; the list's other file is not touched by a change to this one.
TEST(UnreadableUserFiles, AreKeptAsideBeforeTheirFirstRewrite) {
    // Each of these damaged fixtures must read as an empty list; the assert below stops the case
    // if one does not.
    for (const char* fixture : {"bad_truncated.xml", "bad_empty.xml", "bad_utf32le_bom.xml",
                                "bad_element_name.xml", "bad_mismatched.xml", "bad_no_root.xml"}) {
        SCOPED_TRACE(fixture);
        CoreFolders folders;
        folders.PutDataFile("custom.xml", fixture);
        folders.PutDataFile("favorites.xml", fixture);
        const std::string original = ReadFileBytes(test::FixturePath(std::string("core/") + fixture));
        std::unique_ptr<TChannelManager> manager = LoadManager(folders);
        ASSERT_EQ(manager->CustomChannelCount(), 0);

        manager->AddCustomChannel("New", kLink);
        EXPECT_EQ(CopyBytes(KeptCopies(folders, "custom.xml")), std::vector<std::string>{original});
        EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), OneChannelFile("New"));
        // Changing the custom list rewrites only custom.xml, so favorites.xml still has no copy
        // and its damaged bytes.
        EXPECT_TRUE(KeptCopies(folders, "favorites.xml").empty());
        EXPECT_EQ(ReadFileBytes(folders.DataFile("favorites.xml")), original);

        manager->AddFavorite(manager->CustomChannels(0));
        EXPECT_EQ(CopyBytes(KeptCopies(folders, "favorites.xml")), std::vector<std::string>{original});
        EXPECT_EQ(ReadFileBytes(folders.DataFile("favorites.xml")), OneChannelFile("New"));

        // The file now holds what the program wrote: later changes keep nothing more.
        manager->RemoveCustomChannel(manager->CustomChannels(0));
        // This change touches both files again, and each already holds what the program wrote.
        manager->AddFavorite(TChannel("Other", "http://example.invalid/other"));
        EXPECT_EQ(KeptCopies(folders, "custom.xml").size(), 1u);
        EXPECT_EQ(KeptCopies(folders, "favorites.xml").size(), 1u);
        // Two live files plus exactly one kept copy of each.
        EXPECT_EQ(FolderEntries(folders.DataFolder()).size(), 4u);
    }
}

TEST(UnreadableUserFiles, ASecondDamageNeverReplacesAnEarlierKeptCopy) {
    CoreFolders folders;
    const std::vector<std::string> damaged = {"<Channels><channel><name>First loss",
                                              "<Channels><channel><name>Second loss"};
    for (const std::string& bytes : damaged) {
        WriteFileBytes(folders.DataFile("custom.xml"), bytes);
        // A fresh manager each time, so each damage is read anew before its first rewrite.
        LoadManager(folders)->AddCustomChannel("New", kLink);
        EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), OneChannelFile("New"));
    }
    // The first and second damaged bytes are both kept; in sorted order they stand as written
    // here.
    EXPECT_EQ(CopyBytes(KeptCopies(folders, "custom.xml")), damaged);
}

// The copy is named after the time; one taken name after another is passed over.
TEST(UnreadableUserFiles, TakeTheFirstFreeNameForTheirTime) {
    CoreFolders folders;
    const std::string path = folders.DataFile("favorites.xml").string();
    const std::string kept = path + ".unreadable-20261212-101010";
    WriteFileBytes(path, "third");
    WriteFileBytes(kept, "first");
    WriteFileBytes(kept + "-2", "second");
    // The plain name and "-2" are taken, so the copy goes to "-3". The earlier copies keep their
    // bytes, and the file itself is copied, not moved.
    ASSERT_TRUE(KeepUnreadableFile(path, "20261212-101010"));
    EXPECT_EQ(ReadFileBytes(kept), "first");
    EXPECT_EQ(ReadFileBytes(kept + "-2"), "second");
    EXPECT_EQ(ReadFileBytes(kept + "-3"), "third");
    EXPECT_EQ(ReadFileBytes(path), "third");

    // A file that has gone since has nothing left to lose.
    std::filesystem::remove(path);
    // A missing file counts as kept and adds nothing: the folder still holds only the three
    // copies.
    EXPECT_TRUE(KeepUnreadableFile(path, "20261212-101010"));
    EXPECT_EQ(FolderEntries(folders.DataFolder()).size(), 3u);
}

TEST(UnreadableUserFiles, ReadableMissingOrOtherFilesAreNotCopied) {
    struct Case {
        const char* Name;
        const char* Fixture; // none: no file
        // Set only in the case with no fixture, so it never collides with a copied file.
        bool Folder;         // a folder in place of favorites.xml
    };
    const Case cases[] = {
        {"readable files", "custom_rules.xml", false},
        {"missing files", nullptr, false},
        {"a folder in place of a file", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CoreFolders folders;
        if (c.Fixture != nullptr) {
            folders.PutDataFile("custom.xml", c.Fixture);
            folders.PutDataFile("favorites.xml", c.Fixture);
        }
        if (c.Folder) {
            std::filesystem::create_directory(folders.DataFile("favorites.xml"));
        }
        std::unique_ptr<TChannelManager> manager = LoadManager(folders);
        manager->AddCustomChannel("New", kLink);
        manager->AddFavorite(TChannel("New", kLink));
        // No ".unreadable-" entry appears in any of the three cases.
        EXPECT_EQ(FolderEntries(folders.DataFolder()),
                  (std::vector<std::string>{"custom.xml", "favorites.xml"}));
    }
}

// Bytes that could not be kept aside are not replaced: the change stays in memory until a later
// one can keep them.
TEST(UnreadableUserFiles, StayUntouchedWhileNoCopyCanBeMade) {
    CoreFolders folders;
    // Far over the 1000-byte limit set below, so no copy of these bytes can be made while the
    // limit holds.
    const std::string damaged = "<Channels><channel><name>" + std::string(4000, 'x');
    WriteFileBytes(folders.DataFile("custom.xml"), damaged);
    std::unique_ptr<TChannelManager> manager = LoadManager(folders);
    {
        FileSizeLimit limit(1000);
        manager->AddCustomChannel("New", kLink);
    }
    // The change is still in memory although the file on disk was left as it was.
    EXPECT_EQ(manager->CustomChannelCount(), 1);
    EXPECT_EQ(ReadFileBytes(folders.DataFile("custom.xml")), damaged);
    EXPECT_EQ(FolderEntries(folders.DataFolder()), std::vector<std::string>{"custom.xml"});

    // With the limit gone, this change first keeps the damaged bytes and then writes both
    // channels.
    manager->AddCustomChannel("Later", kLink);
    EXPECT_EQ(CopyBytes(KeptCopies(folders, "custom.xml")), std::vector<std::string>{damaged});
    std::unique_ptr<TChannelManager> reloaded = LoadManager(folders);
    // Reloading from disk shows the earlier change was not lost, and that both channels are
    // written in the order they were added.
    ASSERT_EQ(reloaded->CustomChannelCount(), 2);
    EXPECT_EQ(reloaded->CustomChannels(0).Name(), "New");
    EXPECT_EQ(reloaded->CustomChannels(1).Name(), "Later");
}

} // namespace
} // namespace vistrel
