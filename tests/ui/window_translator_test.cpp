/*
 * Tests the window translator against gettext catalogues copied into a temporary folder.
 * TranslateWindow sets a window's texts in the current language. After UseLanguage switches
 * catalogues, RetranslateWindow sets them again from their English texts, and exclusions keep
 * chosen widgets and class properties as they are. A table lists, for each text of a sample
 * window, how to read it and what it must be in English, German and French. Each test starts in
 * English and releases the translator at its end. The last test checks the message box shown for a
 * catalogue that is not UTF-8.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "languages/Gettext.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "ui/TranslationProblemBox.h"
#include "ui/WindowTranslator.h"

// A widget of the program's own with a skin name among its text properties.
class TSkinHolder : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString skinName READ skinName WRITE setSkinName)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    using QWidget::QWidget;
    // These getter and setter pairs are the READ and WRITE functions of the two properties, so
    // both values can be reached through Qt's property system as well as directly.
    QString skinName() const { return skinName_; }
    void setSkinName(const QString& name) { skinName_ = name; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

private:
    QString skinName_;
    QString caption_;
};

// Only this subclass is placed in the window, while the exclusion names TSkinHolder. The table
// therefore shows whether an ignored property also holds for classes derived from the named one.
class TDerivedSkinHolder : public TSkinHolder {
    Q_OBJECT
public:
    using TSkinHolder::TSkinHolder;
};

namespace vistrel {
namespace {

using test::FixturePath;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// These are non-owning pointers into widgets and actions that the window owns through Qt's parent
// chain. Only Window owns anything, so it must outlive every use of the other members.
struct TTestWindow {
    std::unique_ptr<QMainWindow> Window;
    QMenu* FileMenu = nullptr;
    QAction* Exit = nullptr;
    QToolBar* Bar = nullptr;
    QAction* AddChannel = nullptr;
    QGroupBox* Search = nullptr;
    QLabel* Keyword = nullptr;
    QPushButton* Clear = nullptr;
    QLineEdit* Link = nullptr;
    QComboBox* Grouping = nullptr;
    QComboBox* History = nullptr;
    QLabel* Excluded = nullptr;
    QLabel* UnderExcluded = nullptr;
    TDerivedSkinHolder* Skin = nullptr;
};

// Builds a window whose texts cover each row of kTexts. Some texts are set only to show that they
// stay as set: the menu bar's tool tip, the object name that equals the group box title, the
// edit's contents and the editable combo box's item.
TTestWindow BuildWindow() {
    TTestWindow w;
    w.Window = std::make_unique<QMainWindow>();
    w.Window->setWindowTitle("Test Window");
    w.Window->menuBar()->setToolTip("Hello");
    w.FileMenu = w.Window->menuBar()->addMenu("&File");
    w.Exit = w.FileMenu->addAction("&Exit");
    w.Exit->setStatusTip("Leaves the program");
    w.Bar = w.Window->addToolBar("Main Toolbar");
    w.AddChannel = new QAction("&Add Channel", w.Window.get());
    w.Bar->addAction(w.AddChannel);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    w.Search = new QGroupBox("Search Channel");
    w.Search->setObjectName("Search Channel");
    w.Keyword = new QLabel("Enter &keyword:");
    w.Clear = new QPushButton("&Clear Results");
    w.Clear->setToolTip("Clears the results");
    w.Link = new QLineEdit("Hello");
    w.Link->setPlaceholderText("Enter a link");
    w.Grouping = new QComboBox;
    w.Grouping->addItems({"Country", "Category"});
    w.History = new QComboBox;
    w.History->setEditable(true);
    w.History->addItem("Country");
    w.Excluded = new QLabel("Country");
    // This label is parented to Excluded, so it checks that an exclusion also covers a widget's
    // children.
    w.UnderExcluded = new QLabel("Category", w.Excluded);
    // The exclusion is made before any translation, while the label still holds its English text.
    ExcludeFromTranslation(w.Excluded);
    w.Skin = new TDerivedSkinHolder;
    w.Skin->setSkinName("Caramel");
    w.Skin->setCaption("Hello");
    for (QWidget* widget : std::initializer_list<QWidget*>{w.Search, w.Keyword, w.Clear, w.Link, w.Grouping,
                                                           w.History, w.Excluded, w.Skin}) {
        layout->addWidget(widget);
    }
    w.Window->setCentralWidget(central);
    return w;
}

struct TExpected {
    const char* Name;
    std::function<QString(const TTestWindow&)> Read;
    const char* English;
    const char* German;
    const char* French;
};

// Each row names a text, reads it from the window and gives its expected English, German and
// French values. Rows with the same value in all three columns must stay as set in every language.
// The tool tip and tool bar button rows expect no '&', because they follow the action's text
// without its mnemonic.
const std::vector<TExpected> kTexts = {
    {"window title", [](auto& w) { return w.Window->windowTitle(); }, "Test Window", "Testfenster",
     "Fenêtre de test"},
    {"menu title", [](auto& w) { return w.FileMenu->title(); }, "&File", "&Datei", "&Fichier"},
    {"menu's own action", [](auto& w) { return w.FileMenu->menuAction()->text(); }, "&File", "&Datei",
     "&Fichier"},
    {"menu action", [](auto& w) { return w.Exit->text(); }, "&Exit", "&Beenden", "&Quitter"},
    {"action status tip", [](auto& w) { return w.Exit->statusTip(); }, "Leaves the program",
     "Beendet das Programm", "Quitte le programme"},
    {"tool bar action", [](auto& w) { return w.AddChannel->text(); }, "&Add Channel", "Sender &hinzufügen",
     "&Ajouter une chaîne"},
    {"tool tip that follows the action's text", [](auto& w) { return w.AddChannel->toolTip(); },
     "Add Channel", "Sender hinzufügen", "Ajouter une chaîne"},
    {"tool bar button",
     [](auto& w) { return static_cast<QToolButton*>(w.Bar->widgetForAction(w.AddChannel))->text(); },
     "Add Channel", "Sender hinzufügen", "Ajouter une chaîne"},
    {"tool bar's own title", [](auto& w) { return w.Bar->windowTitle(); }, "Main Toolbar", "Main Toolbar",
     "Main Toolbar"},
    {"menu bar's own tool tip", [](auto& w) { return w.Window->menuBar()->toolTip(); }, "Hello", "Hello",
     "Hello"},
    {"group box title", [](auto& w) { return w.Search->title(); }, "Search Channel", "Sender suchen",
     "Rechercher une chaîne"},
    {"object name", [](auto& w) { return w.Search->objectName(); }, "Search Channel", "Search Channel",
     "Search Channel"},
    {"label", [](auto& w) { return w.Keyword->text(); },
     "Enter &keyword:", "&Suchbegriff eingeben:", "Saisir un &mot-clé :"},
    {"button", [](auto& w) { return w.Clear->text(); }, "&Clear Results", "Ergebnisse &löschen",
     "&Effacer les résultats"},
    {"button tool tip", [](auto& w) { return w.Clear->toolTip(); }, "Clears the results",
     "Löscht die Ergebnisse", "Efface les résultats"},
    {"edit contents", [](auto& w) { return w.Link->text(); }, "Hello", "Hello", "Hello"},
    {"edit placeholder", [](auto& w) { return w.Link->placeholderText(); }, "Enter a link", "Link eingeben",
     "Saisissez un lien"},
    {"combo box item 0", [](auto& w) { return w.Grouping->itemText(0); }, "Country", "Land", "Pays"},
    {"combo box item 1", [](auto& w) { return w.Grouping->itemText(1); }, "Category", "Kategorie",
     "Catégorie"},
    {"editable combo box item", [](auto& w) { return w.History->itemText(0); }, "Country", "Country",
     "Country"},
    {"excluded label", [](auto& w) { return w.Excluded->text(); }, "Country", "Country", "Country"},
    {"label under an excluded one", [](auto& w) { return w.UnderExcluded->text(); }, "Category", "Category",
     "Category"},
    {"excluded property of a derived class", [](auto& w) { return w.Skin->skinName(); }, "Caramel", "Caramel",
     "Caramel"},
    {"text property of the program's own widget", [](auto& w) { return w.Skin->caption(); }, "Hello", "Hallo",
     "Bonjour"},
};

class WindowTranslatorTest : public testing::Test {
protected:
    // Runs once for the whole suite, so the exclusions are registered before any window is
    // translated. The property is ignored under the base class name TSkinHolder.
    static void SetUpTestSuite() {
        RegisterTranslationExclusions();
        IgnoreClassProperty("TSkinHolder", "skinName");
    }
    void SetUp() override {
        // The fixture catalogues are copied as vistrelde.mo and vistrelfr.mo. Those names are
        // formed from the folder, the prefix given to SetCatalogueLocation and the language code,
        // as the path in the last test's message also shows.
        WriteFileBytes(folder / "vistrelde.mo", ReadFileBytes(FixturePath("languages/window-de.mo")));
        WriteFileBytes(folder / "vistrelfr.mo", ReadFileBytes(FixturePath("languages/window-fr.mo")));
        GetTranslator().SetCatalogueLocation(folder.Path().string() + "/", "vistrel");
        // Each test starts from English, whatever language an earlier test left behind.
        UseLanguage("en");
    }
    void TearDown() override { ReleaseTranslator(); }

    // The column is a pointer to member, so one loop compares the same rows against the English,
    // German or French values.
    static void ExpectTexts(const TTestWindow& w, const char* TExpected::*column) {
        for (const TExpected& text : kTexts) {
            SCOPED_TRACE(text.Name);
            EXPECT_EQ(text.Read(w).toStdString(), text.*column);
        }
    }

    TempDir folder;
};

// Going through a language without a catalogue and then back to German shows that retranslation
// starts each time from the English texts, not from the previous language's texts.
TEST_F(WindowTranslatorTest, TranslatesAndRetranslatesTheWindowsTexts) {
    TTestWindow w = BuildWindow();
    UseLanguage("de");
    TranslateWindow(w.Window.get());
    {
        SCOPED_TRACE("translated into German");
        ExpectTexts(w, &TExpected::German);
    }
    UseLanguage("fr");
    RetranslateWindow(w.Window.get());
    {
        SCOPED_TRACE("retranslated into French");
        ExpectTexts(w, &TExpected::French);
    }
    UseLanguage("it"); // no catalogue
    RetranslateWindow(w.Window.get());
    {
        SCOPED_TRACE("retranslated into a language without catalogue");
        ExpectTexts(w, &TExpected::English);
    }
    UseLanguage("de");
    RetranslateWindow(w.Window.get());
    {
        SCOPED_TRACE("back to German");
        ExpectTexts(w, &TExpected::German);
    }
}

// A text the program sets after translation becomes the new English source: Keyword's Hello shows
// as Bonjour in French and as Hello again in English. The channel name stays as set. A label added
// later is left alone until TranslateWindow runs again. A deleted button and a removed combo box
// item are passed over on retranslation.
TEST_F(WindowTranslatorTest, RetranslationRespectsWhatTheProgramChangedSince) {
    TTestWindow w = BuildWindow();
    UseLanguage("de");
    TranslateWindow(w.Window.get());

    w.Keyword->setText("Hello");                                    // a text of the program, set untranslated
    w.Search->setTitle("BBC One");                                  // a channel name
    auto* later = new QLabel("Country", w.Window->centralWidget()); // added after the translation
    delete w.Clear;                                                 // gone
    w.Grouping->removeItem(1);                                      // fewer items

    UseLanguage("fr");
    RetranslateWindow(w.Window.get());
    EXPECT_EQ(w.Keyword->text().toStdString(), "Bonjour");
    EXPECT_EQ(w.Search->title().toStdString(), "BBC One");
    EXPECT_EQ(later->text().toStdString(), "Country");
    EXPECT_EQ(w.Grouping->itemText(0).toStdString(), "Pays");
    EXPECT_EQ(w.Window->windowTitle().toStdString(), "Fenêtre de test");

    // Translating the window again takes in what was added and keeps the rest.
    TranslateWindow(w.Window.get());
    EXPECT_EQ(later->text().toStdString(), "Pays");
    EXPECT_EQ(w.Keyword->text().toStdString(), "Bonjour");
    UseLanguage("en");
    RetranslateWindow(w.Window.get());
    EXPECT_EQ(later->text().toStdString(), "Country");
    EXPECT_EQ(w.Keyword->text().toStdString(), "Hello");
}

// The dialog is a child of the window but is translated on its own first. Retranslating the window
// leaves the dialog in German; only retranslating the dialog itself brings it to French.
TEST_F(WindowTranslatorTest, DialogTranslatedOnItsOwnKeepsItsOwnTexts) {
    TTestWindow w = BuildWindow();
    auto* dialog = new QDialog(w.Window.get());
    dialog->setWindowTitle("Search Channel");
    UseLanguage("de");
    TranslateWindow(dialog);
    TranslateWindow(w.Window.get());
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Sender suchen");

    UseLanguage("fr");
    RetranslateWindow(w.Window.get());
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Sender suchen");
    RetranslateWindow(dialog);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Rechercher une chaîne");
}

// A catalogue without charset=utf-8 turns translations off and is reported through the box that
// InstallLocalizationProblemBox sets up.
TEST_F(WindowTranslatorTest, CatalogueWithoutUtf8IsReportedInAMessageBox) {
    WriteFileBytes(folder / "vistrelxx.mo", ReadFileBytes(FixturePath("languages/latin1.mo")));
    InstallLocalizationProblemBox();
    UseLanguage("xx");

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A timer polling every 10 ms accepts the box from inside its modal loop and records its
    // title, text and icon; without it, the lookup below would wait on the box.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    poll.start(10);
    // The box is modal: the lookup returns once the box is closed.
    EXPECT_EQ(_("Hello"), "Hello");
    poll.stop();

    // The message names the catalogue by its absolute path, so the expected text is built from the
    // temporary folder.
    const std::string path = std::filesystem::absolute(folder / "vistrelxx.mo").string();
    EXPECT_EQ(title.toStdString(), "Localization problem");
    EXPECT_EQ(text.toStdString(),
              "The translation for the language code xx (in " + path +
                  ") does not have charset=utf-8 in its Content-Type. Translations are turned off.");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

} // namespace
} // namespace vistrel

#include "window_translator_test.moc"
