// The window in a right-to-left language: started in Arabic it is mirrored, switched to English it
// turns back, and switched to Arabic again it mirrors once more. The Arabic catalogue here is a
// small one of the tests' own; the shipped catalogues are checked in every language by the layout
// test. Pictures go into the build tree's screenshots/rtl folder.

#include "app/ProgramFixture.h"
#include "app/RightToLeftChecks.h"
#include "languages/Gettext.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "ui/ChannelBar.h"

#include <QApplication>
#include <QComboBox>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

void SaveScreenshot(QWidget& window, const std::string& name) {
    const fs::path folder = test::ProgramDir().parent_path() / "screenshots" / "rtl";
    fs::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

// Chooses a language in the language box as a person does: the label's accelerator, then the
// arrow keys until the language is in use.
void ChooseLanguage(TMainForm& window, const std::string& code) {
    QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), window.cmbLanguage);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    for (int step = 0; step < window.cmbLanguage->count() && CurrentLanguage() != code; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    ASSERT_EQ(CurrentLanguage(), code);
}

// Every item of the tool bar on it whole, none behind its extension button.
bool EveryToolBarItemShown(TMainForm& window) {
    QToolBar& toolbar = *window.barMainToolbar;
    for (QAction* action : toolbar.actions()) {
        const QWidget* item = toolbar.widgetForAction(action);
        if (action->isVisible() &&
            (item == nullptr || !item->isVisible() || item->width() < item->minimumSizeHint().width() ||
             !toolbar.rect().contains(item->geometry()))) {
            return false;
        }
    }
    return true;
}

class RightToLeftTest : public testing::Test {
protected:
    void SetUp() override {
        test::WriteFileBytes(catalogues_ / "vistrelar.mo",
                             test::ReadFileBytes(test::FixturePath("languages/window-ar.mo")));
        GetTranslator().SetCatalogueLocation(catalogues_.Path().string() + "/", "vistrel");
        test::WriteFileBytes(home_ / "Vistrel" / "TSettings.xml",
                             "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
                             "  <Language>ar</Language>\r\n</TSettings>\r\n");
    }
    void TearDown() override {
        ReleaseTranslator();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    test::TempDir catalogues_;
    test::TempDir home_;
};

TEST_F(RightToLeftTest, ArabicMirrorsTheWindowAndEnglishTurnsItBack) {
    test::TProgramFixture program(home_.Path().string());
    TMainForm& window = *program.window;
    ASSERT_EQ(CurrentLanguage(), "ar");
    ASSERT_EQ(window.actAddChannel->text().toStdString(), "إضافة &قناة");
    window.ChannelsBar->Publish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return EveryToolBarItemShown(window); }, 5000));
    SaveScreenshot(window, "main-window-ar-at-start");
    {
        SCOPED_TRACE("Arabic at start");
        test::ExpectMainWindowDirection(window, true);
        test::ExpectDialogsDirection(window, true);
    }

    ChooseLanguage(window, "en");
    // The tool bar fits its captions to the new texts once it has laid them out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return EveryToolBarItemShown(window); }, 5000));
    SaveScreenshot(window, "main-window-en-after-ar");
    {
        SCOPED_TRACE("English chosen");
        EXPECT_EQ(window.actAddChannel->text().toStdString(), "&Add Channel");
        test::ExpectMainWindowDirection(window, false);
        test::ExpectDialogsDirection(window, false);
    }

    ChooseLanguage(window, "ar");
    EXPECT_TRUE(QTest::qWaitFor([&] { return EveryToolBarItemShown(window); }, 5000));
    SaveScreenshot(window, "main-window-ar-chosen");
    {
        SCOPED_TRACE("Arabic chosen");
        test::ExpectMainWindowDirection(window, true);
    }
}

} // namespace
} // namespace vistrel
