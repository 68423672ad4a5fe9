/*
 * Checks the lifetime of the process-wide channel manager and settings, and the order in which the
 * program's and the user's files are read and written. Creating the manager also creates the
 * settings. File accesses are recorded through the file access observer. The fixture installs the
 * observer before each test. After each test it destroys the manager, then the settings, then
 * removes the observer, so each test starts with neither object in existence.
 */
#include "core/ChannelManager.h"
#include "core/FileAccessLog.h"
#include "core/Settings.h"

#include "CoreTestSupport.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::ReadFileBytes;

// Records program file accesses and tears the process-wide objects down after every test.
class GlobalObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // The observer turns each access into "read <path>" or "write <path>", so a test can
        // compare the whole sequence, in order, with a list of strings.
        SetFileAccessObserver([this](FileAccess access, const std::string& path) {
            accesses.push_back((access == FileAccess::Read ? "read " : "write ") + path);
        });
    }
    void TearDown() override {
        // The manager goes before the settings, the order the shutdown test checks. The observer
        // is removed last because its lambda captures this and writes into accesses, which end
        // with the fixture.
        DestroyChannelManager();
        DestroySettings();
        SetFileAccessObserver(nullptr);
    }

    // The user's data folder under the test root, ending in a slash so a file name can be appended
    // directly, e.g. <root>/share/Vistrel/custom.xml.
    std::string DataFolder() const { return (folders.Root() / "share" / "Vistrel").string() + "/"; }

    CoreFolders folders;
    std::vector<std::string> accesses;
};

// The first GetChannelManager creates both objects. It reads countries and categories from the
// program folder, and the settings, custom channels and favorites from the data folder, in exactly
// that order. A second call returns the same object.
TEST_F(GlobalObjects, TheDirectoryCreatesTheSettingsWhileReadingTheUsersChannels) {
    EXPECT_FALSE(ChannelManagerExists());
    EXPECT_FALSE(SettingsExist());
    TChannelManager& manager = GetChannelManager();
    EXPECT_TRUE(ChannelManagerExists());
    EXPECT_TRUE(SettingsExist());
    EXPECT_EQ(&GetChannelManager(), &manager);

    const std::string program = platform::ProgramFolder();
    EXPECT_EQ(accesses, (std::vector<std::string>{
                            "read " + program + "countries.xml",
                            "read " + DataFolder() + "TSettings.xml",
                            "read " + DataFolder() + "custom.xml",
                            "read " + DataFolder() + "favorites.xml",
                            "read " + program + "categories.xml",
                        }));
    // Cleared so the next expectation sees only the accesses caused by the two changes below.
    accesses.clear();

    // Each change is saved at once, one write each: adding a custom channel writes custom.xml, and
    // making it a favorite writes favorites.xml.
    manager.AddCustomChannel("Mine", "http://example.invalid/mine");
    manager.AddFavorite(manager.CustomChannels(0));
    EXPECT_EQ(accesses, (std::vector<std::string>{"write " + DataFolder() + "custom.xml",
                                                  "write " + DataFolder() + "favorites.xml"}));
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + "custom.xml"));
}

// Destroying the manager writes nothing and leaves no settings file behind. The changed flag
// reaches disk only when the settings are destroyed, as a single write of TSettings.xml.
TEST_F(GlobalObjects, ShutdownWritesOnlyTheSettingsFileLastOfAll) {
    GetChannelManager();
    GetSettings().SetSearchBoxVisible(false);
    accesses.clear();

    DestroyChannelManager();
    EXPECT_FALSE(ChannelManagerExists());
    EXPECT_TRUE(accesses.empty());
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "TSettings.xml"));

    DestroySettings();
    EXPECT_FALSE(SettingsExist());
    EXPECT_EQ(accesses, (std::vector<std::string>{"write " + DataFolder() + "TSettings.xml"}));
    // The written file starts with a UTF-8 byte-order mark, uses CR LF line ends and two-space
    // indentation, and holds the flag as False next to the language.
    EXPECT_EQ(
        ReadFileBytes(DataFolder() + "TSettings.xml"),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
        "  <SearchBoxVisible>False</SearchBoxVisible>\r\n  <Language>en</Language>\r\n</TSettings>\r\n");

    // The next start reads what was written.
    EXPECT_FALSE(GetSettings().SearchBoxVisible());
}

// Destroy calls on objects never created read and write nothing, and do not even create the share
// folder.
TEST_F(GlobalObjects, DestroyingWhatWasNeverCreatedTouchesNothing) {
    DestroyChannelManager();
    DestroySettings();
    EXPECT_TRUE(accesses.empty());
    EXPECT_FALSE(std::filesystem::exists(folders.Root() / "share"));
    EXPECT_FALSE(ChannelManagerExists());
    EXPECT_FALSE(SettingsExist());
}

} // namespace
} // namespace vistrel
