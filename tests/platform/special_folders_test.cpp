/*
 * Tests mapping named special folders to paths. XDG environment variables and a user-dirs.dirs
 * file are set up, and each folder's answer is compared with a template. {H} and {T} in a template
 * are expanded to the home folder and the test folder before comparing. A second test empties the
 * XDG variables and TMPDIR so the built-in defaults under HOME, and /tmp, are used.
 */
#include "platform/SpecialFolders.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using platform::SpecialFolder;

// Pairs a folder with the path expected for it. An empty Expected means the folder has no path.
struct FolderCase {
    SpecialFolder Folder;
    const char* Expected; // {H} stands for the home folder, {T} for the test's folder
};

// Only a leading placeholder is replaced: "{T}/data" with top "/x" gives "/x/data". Any other
// text, including an empty string, comes back unchanged.
std::string Expanded(std::string text, const std::string& home, const std::string& top) {
    if (text.rfind("{H}", 0) == 0) {
        text.replace(0, 3, home);
    } else if (text.rfind("{T}", 0) == 0) {
        text.replace(0, 3, top);
    }
    return text;
}

TEST(SpecialFoldersTest, AnswersFromTheXdgFolders) {
    test::TempDir root;
    const std::string top = root.Path().string();
    const std::string home = top + "/home";
    // The file covers $HOME expansion, a trailing slash, leading spaces with escaped quotes inside
    // an absolute path, a value equal to the home folder, and a relative path.
    test::WriteFileBytes(root / "config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                         "XDG_MUSIC_DIR=\"$HOME/Musik/\"\n"
                                                         "  XDG_PICTURES_DIR=\"/media/Bilder \\\"2024\\\"\"\n"
                                                         "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                                                         "XDG_TEMPLATES_DIR=\"relative/Vorlagen\"\n");
    // HOME and XDG_CONFIG_HOME end in a slash and TMPDIR in two slashes, yet the expected answers
    // have none; for example, top + "/tmp//" must come back as {T}/tmp.
    test::ScopedEnv homeVariable("HOME", home + "/");
    test::ScopedEnv config("XDG_CONFIG_HOME", top + "/config/");
    test::ScopedEnv data("XDG_DATA_HOME", top + "/data");
    // A relative XDG_CACHE_HOME is ignored, so InternetCache falls back to HOME plus /.cache.
    test::ScopedEnv cache("XDG_CACHE_HOME", "relative/cache");
    test::ScopedEnv state("XDG_STATE_HOME", top + "/state");
    test::ScopedEnv temporary("TMPDIR", top + "/tmp//");

    // Programs is the data folder plus /applications, Startup is the config folder plus
    // /autostart, and LocalAppData is the state folder.
    const FolderCase cases[] = {
        {SpecialFolder::DesktopDirectory, "{H}/Schreibtisch"},
        {SpecialFolder::AppData, "{T}/data"},
        {SpecialFolder::Programs, "{T}/data/applications"},
        {SpecialFolder::Startup, "{T}/config/autostart"},
        {SpecialFolder::LocalAppData, "{T}/state"},
        {SpecialFolder::InternetCache, "{H}/.cache"}, // a relative XDG folder counts as unset
        {SpecialFolder::Temporary, "{T}/tmp"},
        {SpecialFolder::MyMusic, "{H}/Musik"},
        {SpecialFolder::MyPictures, "/media/Bilder \"2024\""},
        {SpecialFolder::MyVideo, ""},   // set to the home folder: switched off
        {SpecialFolder::Templates, ""}, // relative: not valid
        {SpecialFolder::Profile, "{H}"},
        {SpecialFolder::Windows, ""},
        {SpecialFolder::System, ""},
        {SpecialFolder::CommonPrograms, ""},
        {SpecialFolder::Profiles, ""},
    };
    // The enum's number names the failing case in the trace.
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Folder));
        EXPECT_EQ(platform::SpecialFolderPath(c.Folder), Expanded(c.Expected, home, top));
    }
}

// Every XDG variable and TMPDIR is set to an empty value, which must count the same as unset.
TEST(SpecialFoldersTest, FallsBackToTheDefaults) {
    test::TempDir root;
    const std::string home = root.Path().string();
    test::ScopedEnv homeVariable("HOME", home);
    test::ScopedEnv config("XDG_CONFIG_HOME", "");
    test::ScopedEnv data("XDG_DATA_HOME", "");
    test::ScopedEnv cache("XDG_CACHE_HOME", "");
    test::ScopedEnv state("XDG_STATE_HOME", "");
    test::ScopedEnv temporary("TMPDIR", "");

    // Of the user folders only the desktop has a default. Music, with no line in a user-dirs file,
    // comes back empty.
    const FolderCase cases[] = {
        {SpecialFolder::DesktopDirectory, "{H}/Desktop"}, // the one user folder with a default
        {SpecialFolder::MyMusic, ""},
        {SpecialFolder::AppData, "{H}/.local/share"},
        {SpecialFolder::Startup, "{H}/.config/autostart"},
        {SpecialFolder::LocalAppData, "{H}/.local/state"},
        {SpecialFolder::InternetCache, "{H}/.cache"},
        {SpecialFolder::Temporary, "/tmp"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Folder));
        // The temporary folder is the home folder here, so both placeholders expand to it.
        EXPECT_EQ(platform::SpecialFolderPath(c.Folder), Expanded(c.Expected, home, home));
    }
}

} // namespace
} // namespace vistrel
