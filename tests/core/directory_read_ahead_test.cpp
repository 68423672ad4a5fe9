/*
 * Tests a read-ahead of the program folder's countries and categories files, started before the
 * channel manager is built. The manager built with it must show the same countries, categories and
 * channels it would have read itself. When the read-ahead belongs to another folder, the manager
 * reads its own files instead. An observer set with SetFileAccessObserver records each reported
 * read, which shows the read-ahead reading when it is built and the manager reading only the
 * user's files. StartReadingDirectoryAhead and TakeDirectoryReadAhead keep one process-wide
 * read-ahead, and a second start keeps the first folder's reading.
 */
#include "core/ChannelManager.h"
#include "core/DirectoryReadAhead.h"
#include "core/FileAccessLog.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::CoreFolders;

// Everything the directory shows of its two read-only files, in its order.
std::vector<std::string> Describe(const TChannelManager& manager) {
    std::vector<std::string> lines;
    auto addChannels = [&lines](const TChannelList& list) {
        for (int i = 0; i < list.Count(); ++i) {
            lines.push_back("  " + std::string(list.Items(i).Name()) + " | " + std::string(list.Items(i).Link()));
        }
    };
    for (int i = 0; i < manager.CountryCount(); ++i) {
        const TCountry& country = manager.Countries(i);
        // A country's icon data joins its line only when HasIcon is true, so a lost icon shows as
        // a difference.
        lines.push_back("country " + std::string(country.Name()) + (country.HasIcon() ? " icon " + country.IconData() : ""));
        addChannels(country);
    }
    // Categories follow all countries, so the order of both lists is compared too.
    for (int i = 0; i < manager.CategoryCount(); ++i) {
        lines.push_back("category " + std::string(manager.Categories(i).Name()));
        addChannels(manager.Categories(i));
    }
    return lines;
}

// The data folder is copied into the callback, so the callback does not depend on a local
// variable. A null read-ahead makes the manager read every file itself.
std::unique_ptr<TChannelManager> Load(const CoreFolders& folders, std::unique_ptr<TDirectoryReadAhead> readAhead) {
    std::string dataFolder = folders.DataFolder();
    return std::make_unique<TChannelManager>(
        folders.ProgramFolder(), [dataFolder] { return dataFolder; }, std::move(readAhead));
}

// Records the files reported, by name, while it lives.
class AccessLog {
public:
    AccessLog() {
        // The observer holds this log's address, so the destructor unsets it before the log goes
        // away.
        SetFileAccessObserver([this](FileAccess access, const std::string& path) {
            names.push_back((access == FileAccess::Read ? "read " : "write ") +
                            std::filesystem::path(path).filename().string());
        });
    }
    ~AccessLog() { SetFileAccessObserver(nullptr); }
    std::vector<std::string> names;
};

struct TFolderCase {
    const char* what;
    const char* countriesFixture;  // nullptr: no such file
    const char* categoriesFixture;
};

// Missing and non-XML files are included, so the read-ahead must match the manager's own reading
// on failure too, not only on success.
const TFolderCase kFolderCases[] = {
    {"both files", "countries_rules.xml", "categories_rules.xml"},
    {"no files", nullptr, nullptr},
    {"countries only", "countries_rules.xml", nullptr},
    {"files that are not XML", "bad_truncated.xml", "bad_no_root.xml"},
};

TEST(DirectoryReadAhead, GivesTheDirectoryWhatItWouldHaveReadItself) {
    for (const TFolderCase& folderCase : kFolderCases) {
        SCOPED_TRACE(folderCase.what);
        CoreFolders folders;
        if (folderCase.countriesFixture != nullptr) {
            folders.PutProgramFile("countries.xml", folderCase.countriesFixture);
        }
        if (folderCase.categoriesFixture != nullptr) {
            folders.PutProgramFile("categories.xml", folderCase.categoriesFixture);
        }
        folders.PutDataFile("custom.xml", "custom_rules.xml");

        // Reading without a read-ahead gives the reference result.
        std::vector<std::string> readHere = Describe(*Load(folders, nullptr));
        std::unique_ptr<TChannelManager> readAheadManager =
            Load(folders, std::make_unique<TDirectoryReadAhead>(folders.ProgramFolder()));
        EXPECT_EQ(Describe(*readAheadManager), readHere);
        // The user's own files are read by the directory itself, as always.
        EXPECT_EQ(readAheadManager->CustomChannelCount(), Load(folders, nullptr)->CustomChannelCount());
    }
}

TEST(DirectoryReadAhead, ReportsItsReadsWhenStartedAndTheDirectoryOnlyTheUsersFiles) {
    CoreFolders folders;
    folders.PutProgramFile("countries.xml", "countries_rules.xml");
    folders.PutProgramFile("categories.xml", "categories_rules.xml");
    AccessLog log;
    auto readAhead = std::make_unique<TDirectoryReadAhead>(folders.ProgramFolder());
    // Both reads are reported while the read-ahead is being built, countries first.
    EXPECT_EQ(log.names, (std::vector<std::string>{"read countries.xml", "read categories.xml"}));
    log.names.clear();
    std::unique_ptr<TChannelManager> manager = Load(folders, std::move(readAhead));
    // With the read-ahead taken, the manager reports only the two user files.
    EXPECT_EQ(log.names, (std::vector<std::string>{"read custom.xml", "read favorites.xml"}));
    EXPECT_GT(manager->CountryCount(), 0);
    EXPECT_GT(manager->CategoryCount(), 0);
}

TEST(DirectoryReadAhead, OfAnotherFolderIsLeftAsideAndTheDirectoryReadsItsOwn) {
    CoreFolders folders;
    folders.PutProgramFile("countries.xml", "countries_rules.xml");
    folders.PutProgramFile("categories.xml", "categories_rules.xml");
    CoreFolders elsewhere;  // no directory files at all
    std::vector<std::string> own = Describe(*Load(folders, nullptr));
    ASSERT_FALSE(own.empty());
    AccessLog log;
    std::unique_ptr<TChannelManager> manager =
        Load(folders, std::make_unique<TDirectoryReadAhead>(elsewhere.ProgramFolder()));
    EXPECT_EQ(Describe(*manager), own);
    // The read-ahead of `elsewhere` still reports its two reads while it is built. The manager
    // then reads countries, the user's two files and categories itself, in that order.
    EXPECT_EQ(log.names, (std::vector<std::string>{"read countries.xml", "read categories.xml", "read countries.xml",
                                                   "read custom.xml", "read favorites.xml", "read categories.xml"}));
}

TEST(DirectoryReadAhead, ThatNobodyTakesIsDroppedAfterItsReadingEnds) {
    CoreFolders folders;
    folders.PutProgramFile("countries.xml", "countries_rules.xml");
    folders.PutProgramFile("categories.xml", "categories_rules.xml");
    // Dropped at once, while the threads may still be reading: the sanitizers see a thread that
    // outlives what it writes into, or a table that is never freed.
    { TDirectoryReadAhead dropped(folders.ProgramFolder()); }
    // Half taken.
    TDirectoryReadAhead halfTaken(folders.ProgramFolder());
    // Taking only the countries leaves the categories to be dropped along with the object.
    EXPECT_FALSE(halfTaken.TakeCountries().empty());
}

TEST(DirectoryReadAhead, TheProgramsIsStartedOnceAndTakenOnce) {
    CoreFolders folders;
    CoreFolders later;
    // Before any start there is nothing to take.
    EXPECT_EQ(TakeDirectoryReadAhead(), nullptr);
    StartReadingDirectoryAhead(folders.ProgramFolder());
    // A second start keeps the first reading.
    StartReadingDirectoryAhead(later.ProgramFolder());
    std::unique_ptr<TDirectoryReadAhead> taken = TakeDirectoryReadAhead();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->ProgramFolder(), folders.ProgramFolder());
    // A read-ahead is handed out once; the next take returns nullptr.
    EXPECT_EQ(TakeDirectoryReadAhead(), nullptr);
    // Going away with the directory when the directory never took it.
    StartReadingDirectoryAhead(later.ProgramFolder());
    // DestroyChannelManager also drops a read-ahead that no manager took, so nothing is left to
    // take afterwards.
    DestroyChannelManager();
    EXPECT_EQ(TakeDirectoryReadAhead(), nullptr);
}

} // namespace
} // namespace vistrel
