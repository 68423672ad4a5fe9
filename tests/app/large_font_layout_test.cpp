// The windows at the desktop's font and at an 11-point font, in every shipped language: no text is
// cut or covered, the whole tool bar shows at the window's first size, the search box keeps its
// height, and the window is laid out in the language's direction. Pictures of every window go into
// the build tree's screenshots/fonts folder.

#include "app/ProgramFixture.h"
#include "app/RightToLeftChecks.h"
#include "languages/Gettext.h"
#include "languages/TextDirection.h"
#include "support/TestFiles.h"
#include "ui/AddCategoryDialog.h"
#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarDelegate.h"
#include "ui/DownloadUpdateView.h"
#include "ui/MainToolBar.h"
#include "ui/ReferenceDialog.h"
#include "ui/SearchBox.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// English and the language of every catalogue built beside the test programs, as the program
// finds them beside itself, so that a new catalogue is checked as soon as it is built.
std::vector<std::string> ShippedLanguages() {
    constexpr std::string_view kPrefix = "vistrel";
    constexpr std::string_view kExtension = ".mo";
    std::vector<std::string> codes;
    for (const fs::directory_entry& entry : fs::directory_iterator(test::ProgramDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > kPrefix.size() + kExtension.size() &&
            name.compare(0, kPrefix.size(), kPrefix) == 0 &&
            name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0) {
            codes.push_back(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size()));
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.insert(codes.begin(), "en");
    return codes;
}

struct TFont {
    const char* Name;
    int PointSize; // 0: the desktop's own font
};
const TFont kFonts[] = {{"desktop", 0}, {"11pt", 11}};

// The text a label or button shows: accelerator marks gone, "&&" shown as "&".
QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

QString Describe(const QWidget* widget) {
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        name += " \"" + label->text() + "\"";
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        name += " \"" + button->text() + "\"";
    }
    return name;
}

bool IsTextControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr;
}

// Every label, button, box and edit of the window is as large as its text needs, lies inside its
// parent and is covered by none of its visible neighbours.
void ExpectNothingCut(const QWidget& window) {
    for (const QWidget* widget : window.findChildren<const QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !IsTextControl(widget)) {
            continue;
        }
        // The parts of a combo box or an edit (its own edit, its buttons) follow the whole.
        if (qobject_cast<const QComboBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<const QLineEdit*>(widget->parentWidget()) != nullptr) {
            continue;
        }
        SCOPED_TRACE(Describe(widget).toStdString());
        const QRect geometry = widget->geometry();
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label != nullptr && !label->text().isEmpty()) {
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            } else {
                EXPECT_GE(room.width(), metrics.horizontalAdvance(ShownText(label->text())));
                EXPECT_GE(room.height(), metrics.height());
            }
        } else if (qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                   qobject_cast<const QComboBox*>(widget) != nullptr ||
                   qobject_cast<const QGroupBox*>(widget) != nullptr) {
            EXPECT_GE(geometry.width(), widget->minimumSizeHint().width());
            EXPECT_GE(geometry.height(), widget->minimumSizeHint().height());
            if (qobject_cast<const QPushButton*>(widget) != nullptr) {
                EXPECT_GE(geometry.width(), widget->sizeHint().width());
            }
        } else if (qobject_cast<const QLineEdit*>(widget) != nullptr) {
            // An edit may be narrow, but never lower than a line of text.
            EXPECT_GE(geometry.height(), widget->sizeHint().height());
        }
        EXPECT_TRUE(widget->parentWidget()->rect().contains(geometry))
            << "outside its parent: " << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
            << geometry.height();
        for (const QObject* object : widget->parentWidget()->children()) {
            const auto* neighbour = qobject_cast<const QWidget*>(object);
            if (neighbour == nullptr || neighbour == widget || neighbour->isWindow() ||
                !neighbour->isVisibleTo(&window)) {
                continue;
            }
            EXPECT_FALSE(neighbour->geometry().intersects(geometry))
                << "covered by " << Describe(neighbour).toStdString();
        }
    }
}

// The button that opens the items a tool bar has no room for.
QToolButton* ExtensionButton(const QToolBar& toolbar) {
    for (QToolButton* button : toolbar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->inherits("QToolBarExtension")) {
            return button;
        }
    }
    return nullptr;
}

// Screenshots of a run with another font resolution get names of their own.
std::string DpiSuffix() {
    const char* dpi = std::getenv("QT_FONT_DPI");
    return dpi != nullptr && *dpi != '\0' ? std::string("-dpi") + dpi : std::string();
}

void SaveScreenshot(QWidget& window, const std::string& name) {
    const fs::path folder = test::ProgramDir().parent_path() / "screenshots" / "fonts";
    fs::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

class LargeFontLayoutTest : public testing::TestWithParam<std::tuple<std::string, TFont>> {
protected:
    static void SetUpTestSuite() { desktopFont_ = new QFont(QApplication::font()); }
    static void TearDownTestSuite() {
        QApplication::setFont(*desktopFont_);
        delete desktopFont_;
        desktopFont_ = nullptr;
    }

    void SetUp() override {
        QFont font = *desktopFont_;
        if (Font().PointSize > 0) {
            font.setPointSize(Font().PointSize);
        }
        QApplication::setFont(font);
        // The shipped catalogues, built beside the program.
        GetTranslator().SetCatalogueLocation(test::ProgramDir().string() + "/", "vistrel");
        // The window comes up in the language the settings name.
        test::WriteFileBytes(
            home_ / "Vistrel" / "TSettings.xml",
            std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
                        "  <Language>") +
                Language() + "</Language>\r\n</TSettings>\r\n");
        program_ = std::make_unique<test::TProgramFixture>(home_.Path().string());
    }
    void TearDown() override {
        program_.reset();
        QApplication::setFont(*desktopFont_);
    }

    static const std::string& Language() { return std::get<0>(GetParam()); }
    static const TFont& Font() { return std::get<1>(GetParam()); }
    static std::string Suffix() { return Language() + "-" + Font().Name + DpiSuffix(); }
    TMainForm& Window() { return *program_->window; }

    static QFont* desktopFont_;
    test::TempDir home_;
    std::unique_ptr<test::TProgramFixture> program_;
};

QFont* LargeFontLayoutTest::desktopFont_ = nullptr;

TEST_P(LargeFontLayoutTest, TheMainWindowShowsItsWholeToolBarAndNoCutText) {
    ASSERT_EQ(CurrentLanguage(), Language());
    TMainForm& window = Window();
    TChannelBar& bar = *window.ChannelsBar;
    // Every group open, so that the bar shows its scroll bar beside the captions.
    bar.Publish();
    for (int position = 0; position < bar.GroupCount(); ++position) {
        bar.SetGroupExpanded(bar.GroupAt(position), true);
    }
    bar.Publish();
    QApplication::processEvents();
    SaveScreenshot(window, "main-window-" + Suffix());

    ExpectNothingCut(window);

    // Every item of the tool bar is on it, none behind the extension button; the window's first size
    // leaves room for every caption unless the screen is too narrow for that.
    TMainToolBar& toolbar = *window.barMainToolbar;
    const bool roomForCaptions = window.width() < window.screen()->availableGeometry().width();
    for (QAction* action : toolbar.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        const QWidget* item = toolbar.widgetForAction(action);
        SCOPED_TRACE(action->isSeparator() ? std::string("separator") : Describe(item).toStdString());
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(toolbar.rect().contains(item->geometry()));
        if (const auto* button = qobject_cast<const QToolButton*>(item);
            button != nullptr && roomForCaptions) {
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        }
    }
    const QToolButton* extension = ExtensionButton(toolbar);
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
    EXPECT_TRUE(window.cmbLanguage->isVisible());

    // The search box at its full height, below its label and above the button.
    const QLabel* keywordLabel = window.groupSearch->findChild<QLabel*>("cxLabel2");
    EXPECT_GE(window.cmbSearch->height(), window.cmbSearch->sizeHint().height());
    EXPECT_LE(keywordLabel->geometry().bottom(), window.cmbSearch->geometry().top());
    EXPECT_LE(window.cmbSearch->geometry().bottom(), window.cxButton1->geometry().top());

    // Mirrored in a right-to-left language, links still left to right.
    test::ExpectMainWindowDirection(window, IsRightToLeftLanguage(Language()));

    // Captions of ordinary length, a name and its count, show whole in the bar.
    QFont headerFont = bar.font();
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    int checked = 0;
    for (int position = 0; position < bar.GroupCount(); ++position) {
        const TChannelBarGroup group = bar.GroupAt(position);
        const QString caption = bar.GroupCaption(group);
        if (!bar.IsGroupVisible(group) || caption.size() > 18) {
            continue;
        }
        SCOPED_TRACE(caption.toStdString());
        const QModelIndex header = bar.GroupIndex(group);
        const QRect row(0, 0, bar.viewport()->width(), bar.visualRect(header).height());
        const QRect text = TChannelBarDelegate::HeaderTextRect(row, !header.data(Qt::DecorationRole).isNull());
        EXPECT_LE(headerMetrics.horizontalAdvance(caption), text.width());
        ++checked;
    }
    EXPECT_GT(checked, 2);
    ASSERT_TRUE(bar.verticalScrollBar()->isVisible());
}

TEST_P(LargeFontLayoutTest, TheDialogsShowTheirTextsWhole) {
    struct TDialogCase {
        const char* Name;
        QSize Designed;
        std::function<std::unique_ptr<QDialog>(QWidget*)> Make;
    };
    const TDialogCase dialogs[] = {
        {"add-channel", {418, 137}, [](QWidget* owner) { return std::make_unique<TfrmAddChannel>(owner); }},
        {"add-category", {328, 89}, [](QWidget* owner) { return std::make_unique<TfrmAddCategory>(owner); }},
        {"download-update",
         {354, 155},
         [](QWidget* owner) { return std::make_unique<TDownloadUpdateView>(owner); }},
        {"send-to-a-friend",
         {429, 295},
         [](QWidget* owner) { return std::make_unique<TfrmReference>(owner); }},
    };
    for (const TDialogCase& c : dialogs) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QDialog> dialog = c.Make(&Window());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        SaveScreenshot(*dialog, std::string(c.Name) + "-" + Suffix());
        // The designed size is the least; the dialog keeps its fixed border.
        EXPECT_GE(dialog->width(), c.Designed.width());
        EXPECT_GE(dialog->height(), c.Designed.height());
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        ExpectNothingCut(*dialog);
        dialog->close();
    }
    test::ExpectDialogsDirection(Window(), IsRightToLeftLanguage(Language()));
}

// Narrowing the window takes the captions away from the buttons before anything leaves the bar;
// what still does not fit goes behind an extension button that is plainly drawn.
TEST(NarrowToolBarTest, DropsCaptionsFirstThenShowsAPlainExtensionButton) {
    test::TempDir home;
    test::TProgramFixture program(home.Path().string());
    TMainForm& window = *program.window;
    TMainToolBar& toolbar = *window.barMainToolbar;
    QToolButton* extension = ExtensionButton(toolbar);
    ASSERT_NE(extension, nullptr);
    std::vector<QToolButton*> buttons;
    for (QAction* action : {window.actAddChannel, window.actMakeFavorite, window.actGroupBy}) {
        buttons.push_back(qobject_cast<QToolButton*>(toolbar.widgetForAction(action)));
        ASSERT_NE(buttons.back(), nullptr);
    }
    auto captioned = [&buttons] {
        int count = 0;
        for (const QToolButton* button : buttons) {
            count += button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(captioned(), 3);

    // A little too narrow for every caption: the widest caption goes, the language box stays.
    window.resize(toolbar.CaptionedWidth() - 20, window.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return captioned() < 3 && window.cmbLanguage->isVisible(); }, 5000));
    EXPECT_EQ(captioned(), 2);
    EXPECT_EQ(buttons[2]->toolButtonStyle(), Qt::ToolButtonIconOnly) << "the widest caption goes first";
    EXPECT_EQ(buttons[2]->toolTip(), "Group Channels By: Category");
    EXPECT_TRUE(toolbar.rect().contains(window.cmbLanguage->geometry()));
    EXPECT_FALSE(extension->isVisible());
    SaveScreenshot(window, "main-window-narrow" + DpiSuffix());

    // Wide again: every caption comes back.
    window.resize(toolbar.CaptionedWidth() + 40, window.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return captioned() == 3; }, 5000));

    // Far too narrow: the rest goes behind the extension button, which is a real, framed button
    // with a visible arrow, not a dot: its frame and arrow stand out from the bar's own background
    // in the same row (the bar's left edge holds no item).
    auto standingOut = [&] {
        const QImage bar = toolbar.grab().toImage();
        const QRect button = extension->geometry();
        int marked = 0;
        for (int y = button.top(); y <= button.bottom(); ++y) {
            const QColor background = bar.pixelColor(0, y);
            for (int x = button.left(); x <= button.right(); ++x) {
                const QColor pixel = bar.pixelColor(x, y);
                const int difference = std::abs(pixel.red() - background.red()) +
                                       std::abs(pixel.green() - background.green()) +
                                       std::abs(pixel.blue() - background.blue());
                marked += difference > 120 ? 1 : 0;
            }
        }
        return marked >= button.width() + button.height();
    };
    window.resize(window.minimumSizeHint().width(), window.height());
    // The bar settles after the window has found its least width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return extension->isVisible() && standingOut(); }, 5000));
    EXPECT_EQ(captioned(), 0);
    EXPECT_FALSE(window.cmbLanguage->isVisible());
    EXPECT_GE(extension->width(), 12);
    EXPECT_GE(extension->height(), 16);
    SaveScreenshot(toolbar, "toolbar-overflowing" + DpiSuffix());
}

// Choosing a language with longer captions in a window sized for English keeps every item on the
// bar: captions give way where the room is short.
TEST(NarrowToolBarTest, ALongerLanguageChosenLaterKeepsEveryItemOnTheBar) {
    GetTranslator().SetCatalogueLocation(test::ProgramDir().string() + "/", "vistrel");
    test::TempDir home;
    test::TProgramFixture program(home.Path().string());
    TMainForm& window = *program.window;
    TMainToolBar& toolbar = *window.barMainToolbar;
    const int englishWidth = window.width();

    // The label's accelerator leads to the language box.
    QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), window.cmbLanguage);
    // Typing the start of a language's name chooses it, as in any list.
    QTest::keyClicks(QApplication::focusWidget(), "Germ");
    ASSERT_EQ(CurrentLanguage(), "de");
    ASSERT_EQ(window.actAddChannel->text().toStdString(), "Sender &hinzufügen");
    EXPECT_EQ(window.width(), englishWidth);
    ASSERT_GT(toolbar.CaptionedWidth(), toolbar.width()) << "German needs more room than English";

    const QToolButton* extension = ExtensionButton(toolbar);
    // Every item on the bar, none with its caption cut.
    auto everyItemShown = [&] {
        for (QAction* action : toolbar.actions()) {
            const QWidget* item = toolbar.widgetForAction(action);
            if (action->isVisible() &&
                (item == nullptr || !item->isVisible() || item->width() < item->minimumSizeHint().width() ||
                 !toolbar.rect().contains(item->geometry()))) {
                return false;
            }
        }
        return !extension->isVisible();
    };
    EXPECT_TRUE(QTest::qWaitFor(everyItemShown, 5000));
    SaveScreenshot(window, "main-window-german-chosen" + DpiSuffix());
}

std::string CaseName(const testing::TestParamInfo<LargeFontLayoutTest::ParamType>& info) {
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndFonts, LargeFontLayoutTest,
                         testing::Combine(testing::ValuesIn(ShippedLanguages()), testing::ValuesIn(kFonts)),
                         CaseName);

} // namespace
} // namespace vistrel
