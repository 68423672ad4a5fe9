/*
 * Runs the whole program in this process through RunProgram, with XDG_DATA_HOME pointed at a fresh
 * folder and every file read or write recorded by file name. One test gives it a player factory
 * that always throws and checks, in two locales, the failure box, the exit code 1, that no main
 * window appeared and that only two read-ahead files were touched. The other runs the real player
 * factory, closes the main window once it is visible, and checks the exact order of file accesses
 * and the bytes of the stored settings.
 */
#include "app/Program.h"
#include "app/ProgramFixture.h"
#include "core/FileAccessLog.h"
#include "languages/Gettext.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "ui/MainForm.h"
#include "ui/MpvPlayerFactory.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace vistrel {
namespace {

using test::WhenReady;

// Stands in for a player library that cannot be loaded; its reason text is what the test later
// expects in the box's details.
class TFailingPlayerFactory : public IPlayerFactory {
public:
    void TestPlayer() override { throw std::runtime_error("no player here"); }
    TPlayerWidget* CreatePlayer(QWidget*) override { throw std::runtime_error("no player here"); }
};

// One access kept as kind plus bare file name, so expected lists don't depend on the temporary
// folder; the defaulted == lets EXPECT_EQ compare whole vectors.
struct TAccess {
    FileAccess kind;
    std::string name;
    bool operator==(const TAccess&) const = default;
};

// Lets a failed comparison print each access, e.g. "read countries.xml".
std::ostream& operator<<(std::ostream& out, const TAccess& access) {
    return out << (access.kind == FileAccess::Read ? "read " : "write ") << access.name;
}

class StartupTest : public testing::Test {
protected:
    // home_ is declared before dataHome_, so it exists when its path is taken. The observer lives
    // as long as the fixture and is cleared in the destructor, so no later access writes into a
    // destroyed accesses_.
    StartupTest() : dataHome_("XDG_DATA_HOME", home_.Path().string()) {
        test::KeepUpdateChecksLocal();
        SetFileAccessObserver([this](FileAccess kind, const std::string& path) {
            accesses_.push_back({kind, std::filesystem::path(path).filename().string()});
        });
    }
    ~StartupTest() override { SetFileAccessObserver(nullptr); }

    test::TempDir home_;
    test::ScopedEnv dataHome_;
    std::vector<TAccess> accesses_;
};

struct TPlayerMissingCase {
    const char* lang;
    const char* title;
    const char* text;
};

// The box names the missing library in the language of the user's environment, since the saved
// language is never read when the program refuses to run.
const TPlayerMissingCase kPlayerMissingCases[] = {
    {"C.UTF-8", "Vistrel Error",
     "The video player library (libmpv) is not installed or cannot be started! Vistrel will now exit."},
    {"de_DE.UTF-8", "Vistrel-Fehler",
     "Die Videoplayer-Bibliothek (libmpv) ist nicht installiert oder kann nicht gestartet werden! "
     "Vistrel wird jetzt beendet."},
};

TEST_F(StartupTest, MissingPlayerShowsOnlyTheFailureBoxTouchesNoFileOfTheUsersAndFails) {
    for (const TPlayerMissingCase& expected : kPlayerMissingCases) {
        SCOPED_TRACE(expected.lang);
        // Without clearing, the first locale's accesses would come ahead of the second's and the
        // comparison would fail.
        accesses_.clear();
        test::ScopedEnv lang("LANG", expected.lang);
        // The translation layer takes its start language from LANG when it is made; the
        // program's catalogues lie beside the test.
        ReleaseTranslator();
        GetTranslator().SetCatalogueLocation(test::ProgramDir().string() + "/", "vistrel");
        // What the box showed is copied out before it is accepted, since the box is gone once
        // RunProgram returns. owned starts true, so a box that never came fails the EXPECT_FALSE
        // below.
        struct {
            QString text, title, details;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            bool owned = true;
            bool mainWindowSeen = false;
        } seen;
        auto answering = WhenReady([&seen] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // Ored in on every call, so a main window shown at any earlier poll is still
                // counted.
                seen.mainWindowSeen = seen.mainWindowSeen || qobject_cast<TMainForm*>(widget) != nullptr;
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return false;
            }
            // The aggregate assignment replaces every member, so mainWindowSeen is passed back in
            // to keep it.
            seen = {box->text(),
                    box->windowTitle(),
                    box->detailedText(),
                    box->icon(),
                    box->parentWidget() != nullptr,
                    seen.mainWindowSeen};
            // Closing the modal box lets RunProgram go on and return its failure code.
            box->accept();
            return true;
        });

        TFailingPlayerFactory failing;
        EXPECT_EQ(RunProgram(failing), 1);

        EXPECT_EQ(seen.text.toStdString(), expected.text);
        EXPECT_EQ(seen.title.toStdString(), expected.title);
        // The player's own reason is there for support, untranslated.
        EXPECT_EQ(seen.details, "no player here");
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_FALSE(seen.owned);
        EXPECT_FALSE(seen.mainWindowSeen);
        // Only the directory's own files beside the program were read, while the test waited.
        const std::vector<TAccess> readAhead = {{FileAccess::Read, "countries.xml"},
                                                {FileAccess::Read, "categories.xml"}};
        EXPECT_EQ(accesses_, readAhead);
        EXPECT_FALSE(std::filesystem::exists(home_ / "Vistrel"));
    }
    // Dropped again so no later test starts with the translator made under this test's LANG.
    ReleaseTranslator();
}

TEST_F(StartupTest, ReadsTheDirectoryAndSettingsOnceInOrderAndWritesTheSettingsLast) {
    bool closed = false;
    auto answering = WhenReady([&closed] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Only a visible main window is closed, so one that exists but is not yet shown is
            // left to finish starting.
            if (qobject_cast<TMainForm*>(widget) != nullptr && widget->isVisible()) {
                widget->close();
                closed = true;
                return true;
            }
        }
        return false;
    });

    TMpvPlayerFactory player;
    EXPECT_EQ(RunProgram(player), 0);
    EXPECT_TRUE(closed);

    // The directory's own files are read ahead, while the player test waits for its library.
    const std::vector<TAccess> expected = {
        {FileAccess::Read, "countries.xml"}, {FileAccess::Read, "categories.xml"},
        {FileAccess::Read, "TSettings.xml"}, {FileAccess::Read, "custom.xml"},
        {FileAccess::Read, "favorites.xml"}, {FileAccess::Read, "marks.xml"},
        {FileAccess::Write, "TSettings.xml"},
    };
    // Each file once, reads before the one write, settings read after the two read-ahead files.
    EXPECT_EQ(accesses_, expected);
    // A first start with every setting at its default stores only the language.
    EXPECT_EQ(test::ReadFileBytes(home_ / "Vistrel" / "TSettings.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
              "  <Language>en</Language>\r\n</TSettings>\r\n");
}

} // namespace
} // namespace vistrel
