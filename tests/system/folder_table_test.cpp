/*
 * Tests the folder table, which maps placeholders such as %system% to folders and rewrites a path
 * by replacing its leading folder with that folder's placeholder. Most tests build a TFolderTable,
 * fill it from fake system queries and then check Rows or Collapse. Collapse results depend on the
 * fixed row order, because the first matching row wins. The last test uses the process-wide table
 * from this machine's environment, which needs InitializeFolderTable before CollapseFolders and
 * FinalizeFolderTable after it.
 */
#include "system/FolderTable.h"

#include "FakeSystemQueries.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// A freshly constructed table already holds every row, in the order Collapse searches them, and
// every folder stays empty until Fill runs.
TEST(FolderTableTest, RowsAreSearchedInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "%desktopdirectory%", "%system%",       "%fonts%",        "%temp%",          "%windows%",
        "%appdata%",          "%favorites%",    "%cmnprogfiles%", "%program_files%", "%common_startup%",
        "%common_programs%",  "%cmnstartmenu%", "%startupmenu%",  "%programsmenu%",  "%startmenu%",
        "%localappdata%",     "%recent%",       "%inetcache%",    "%profiletemp%",   "%cmntempl%",
        "%cmnvideo%",         "%cmnmusic%",     "%cmnpics%",      "%cmndocs%",       "%cmndesktop%",
        "%cmnappdata%",       "%cmnfavorites%", "%music%",        "%pics%",          "%video%",
        "%nethood%",          "%printhood%",    "%sendto%",       "%templ%",         "%profile%",
        "%profiles%",
    };
    TFolderTable table;
    std::vector<std::string> placeholders;
    for (const TFolderTable::TRow& row : table.Rows()) {
        placeholders.push_back(row.Placeholder);
        EXPECT_EQ(row.Folder, "");
    }
    EXPECT_EQ(placeholders, expected);
}

// Finds a row's folder by placeholder. An unknown placeholder records a non-fatal failure and
// returns an empty string, so the calling test goes on with its other cases.
std::string FolderOf(const TFolderTable& table, const std::string& placeholder) {
    for (const TFolderTable::TRow& row : table.Rows()) {
        if (row.Placeholder == placeholder) {
            return row.Folder;
        }
    }
    ADD_FAILURE() << "no row " << placeholder;
    return {};
}

TEST(FolderTableTest, FillsDerivedRowsFromTheSystemFolders) {
    struct RowCase {
        const char* Placeholder;
        const char* Folder;
    };
    // Derived rows come from other folders: %temp% is the Windows folder plus Temp, and two
    // placeholders can share one folder. A folder the fake machine does not report, such as
    // %favorites%, stays empty.
    const RowCase cases[] = {
        {"%system%", R"(C:\WINDOWS\system32)"},
        {"%temp%", R"(C:\WINDOWS\Temp)"},
        {"%windows%", R"(C:\WINDOWS)"},
        {"%cmnprogfiles%", R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs)"},
        {"%common_programs%", R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs)"},
        {"%program_files%", R"(C:\Program Files)"},
        // The temporary folder loses its trailing backslash and is lengthened.
        {"%profiletemp%", R"(C:\Users\Änne\AppData\Local\Temp)"},
        {"%favorites%", ""},
    };
    test::FakeSystemQueries system = test::WindowsMachine();
    TFolderTable table;
    // Fill must run before the lookups, or every row keeps its empty folder.
    table.Fill(system);
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.Placeholder);
        EXPECT_EQ(FolderOf(table, c.Placeholder), c.Folder);
    }
}

// With the Windows folder at a drive root, "C:\" plus Temp gives "C:\Temp" with a single
// separator.
TEST(FolderTableTest, WindowsTempWithARootWindowsFolder) {
    test::FakeSystemQueries system;
    system.Folders = {{platform::SpecialFolder::Windows, "C:\\"}};
    TFolderTable table;
    table.Fill(system);
    EXPECT_EQ(FolderOf(table, "%temp%"), "C:\\Temp");
}

struct CollapseCase {
    const char* Path;
    const char* Expected;
};

// Matching ignores letter case, non-ASCII letters included, and takes the first row in table
// order. A local temp path collapses to %localappdata% because that row comes before
// %profiletemp%. The %profiles% row near the end catches other users' folders. A match must end at
// a separator, so C:\WINDOWSX is left alone. A path equal to a folder becomes the bare
// placeholder, and an empty path stays empty.
TEST(FolderTableTest, CollapsesTheFirstMatchingFolder) {
    const CollapseCase cases[] = {
        {R"(C:\WINDOWS\system32\notepad.exe)", R"(%system%\notepad.exe)"},
        {R"(c:\windows\NOTEPAD.EXE)", R"(%windows%\NOTEPAD.EXE)"},
        {R"(C:\WINDOWS\Temp\setup.tmp)", R"(%temp%\setup.tmp)"},
        {R"(C:\Users\Änne\Desktop\x.lnk)", R"(%desktopdirectory%\x.lnk)"},
        {R"(c:\users\änne\appdata\local\temp\x)", R"(%localappdata%\temp\x)"},
        {R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\a.lnk)", R"(%cmnprogfiles%\a.lnk)"},
        {R"(C:\Users\ÄNNE\Music\a.mp3)", R"(%music%\a.mp3)"},
        {R"(C:\Users\Änne)", "%profile%"},
        {R"(C:\Users\Bob\x)", R"(%profiles%\Bob\x)"},
        // A folder must end where a folder name ends.
        {R"(C:\WINDOWSX\a)", R"(C:\WINDOWSX\a)"},
        {R"(C:\Users\Änne2\x)", R"(%profiles%\Änne2\x)"},
        {R"(D:\data\x)", R"(D:\data\x)"},
        {"", ""},
    };
    test::FakeSystemQueries system = test::WindowsMachine();
    TFolderTable table;
    table.Fill(system);
    for (const CollapseCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(table.Collapse(c.Path), c.Expected);
    }
}

// A root folder would prefix every path, and neither it nor an empty folder collapses anything.
// Clear empties the folders of a filled table, so nothing collapses afterwards.
TEST(FolderTableTest, SkipsEmptyAndRootFolders) {
    test::FakeSystemQueries system;
    system.Folders = {{platform::SpecialFolder::Profile, "/"}, {platform::SpecialFolder::Profiles, ""}};
    TFolderTable table;
    table.Fill(system);
    EXPECT_EQ(table.Collapse("/usr/bin/x"), "/usr/bin/x");

    // Assigning a fresh table throws away the first fill before the table is filled from the
    // Windows fake.
    table = TFolderTable();
    table.Fill(test::WindowsMachine());
    table.Clear();
    EXPECT_EQ(table.Collapse(R"(C:\WINDOWS\system32\notepad.exe)"), R"(C:\WINDOWS\system32\notepad.exe)");
}

// The process-wide table, filled from this machine's XDG folders, $HOME and $TMPDIR.
TEST(FolderTableTest, InitializesFromTheLinuxFolders) {
    // Builds a private home and an XDG config whose user-dirs file names localized desktop and
    // music folders under $HOME. The empty cache and state variables let the defaults under home
    // apply, as %inetcache% at $HOME/.cache shows.
    test::TempDir root;
    const std::string top = root.Path().string();
    const std::string home = top + "/home";
    test::WriteFileBytes(root / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    std::filesystem::create_directories(root / "tmp");
    test::ScopedEnv homeVariable("HOME", home);
    test::ScopedEnv config("XDG_CONFIG_HOME", top + "/config");
    test::ScopedEnv data("XDG_DATA_HOME", top + "/data");
    test::ScopedEnv cache("XDG_CACHE_HOME", "");
    test::ScopedEnv state("XDG_STATE_HOME", "");
    // TMPDIR ends with a slash; the %profiletemp% case shows the trailing separator is dropped
    // before matching.
    test::ScopedEnv temporary("TMPDIR", top + "/tmp/");

    // {H} and {T} are replaced below by the home folder and the temporary root, in both path and
    // expectation. Videos is not named in user-dirs, so it falls to %profile%. "{H}2" shares
    // home's prefix but must not match it.
    const CollapseCase cases[] = {
        {"{H}/Schreibtisch/a.desktop", "%desktopdirectory%/a.desktop"},
        {"{T}/data/Vistrel/TSettings.xml", "%appdata%/Vistrel/TSettings.xml"},
        {"{H}/.cache/x", "%inetcache%/x"},
        {"{T}/tmp/itv123", "%profiletemp%/itv123"},
        {"{H}/Musik/a.ogg", "%music%/a.ogg"},
        {"{H}/Videos/a.ogv", "%profile%/Videos/a.ogv"},
        {"{H}", "%profile%"},
        {"{H}2/x", "{H}2/x"},
        {"/usr/bin/vistrel", "/usr/bin/vistrel"},
    };
    InitializeFolderTable();
    for (const CollapseCase& c : cases) {
        std::string path = c.Path;
        std::string expected = c.Expected;
        // rfind at position 0 tests only for a prefix, so a marker is replaced only at the start.
        for (std::string* text : {&path, &expected}) {
            if (text->rfind("{H}", 0) == 0) {
                text->replace(0, 3, home);
            } else if (text->rfind("{T}", 0) == 0) {
                text->replace(0, 3, top);
            }
        }
        SCOPED_TRACE(path);
        EXPECT_EQ(CollapseFolders(path), expected);
    }
    // After FinalizeFolderTable the process-wide table collapses nothing, so the home path comes
    // back unchanged.
    FinalizeFolderTable();
    EXPECT_EQ(CollapseFolders(home + "/x"), home + "/x");
}

} // namespace
} // namespace vistrel
