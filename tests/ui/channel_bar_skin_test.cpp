/*
 * Tests the skins: which names yield a style sheet, that applying the Caramel sheet changes how
 * each kind of window control is drawn without style-sheet warnings, that the channel bar takes
 * its colours from the sheet, and a screenshot of a filled bar left in the build tree. The fixture
 * pins the Fusion style so that plain and skinned pictures start from the same drawing, and clears
 * the application's sheet after each test. Warnings are caught by a message handler installed only
 * while a skinned widget is made and grabbed.
 */
#include "ui/ChannelBar.h"
#include "ui/Skin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vistrel;

namespace {

std::vector<std::string> g_messages;

// Complaints of the style sheet machinery: a sheet it cannot parse, a property the bar lacks.
void RecordMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only warnings and worse are kept, and only if they mention a style sheet or a property; the
    // handler passes nothing on while it is installed.
    const bool aboutTheSheet = message.contains("stylesheet", Qt::CaseInsensitive) ||
                               message.contains("style sheet", Qt::CaseInsensitive) ||
                               message.contains("property", Qt::CaseInsensitive);
    if (type != QtDebugMsg && type != QtInfoMsg && aboutTheSheet) {
        g_messages.push_back(message.toStdString());
    }
}

class SkinTest : public testing::Test {
protected:
    // Fusion draws the same on every platform, so the pictures do not depend on the native style.
    SkinTest() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    // The sheet is application-wide; clearing it keeps the next test unskinned.
    ~SkinTest() override { qApp->setStyleSheet(QString()); }

    static QImage Grab(QWidget& widget) {
        // The widget must be shown and exposed before grabbing, so it has been laid out and
        // polished. EXPECT is used because the function returns a value.
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        return widget.grab().toImage();
    }
};

// Fills a bar the way the window does at start: the fixed groups, then countries with flags.
void FillLikeTheWindow(TChannelBar& bar, std::vector<TChannel>& channels) {
    // The bar keeps &channels.back(), so the vector must never reallocate. One fill adds 12
    // channels and the control test fills twice into the same vector (24), both well under 64.
    channels.reserve(64);
    auto add = [&](TChannelBarGroup group, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            channels.emplace_back(name, "http://stream.example/");
            bar.AddEntry(group, name, ChannelBarImage::Monitor, &channels.back());
        }
    };
    add(bar.AddGroup("My Channels", ChannelBarImage::Person, true), {"Garden Camera"});
    add(bar.AddGroup("My Favorites", ChannelBarImage::Heart, true), {"Arte", "BBC World News"});
    struct Country {
        const char* flag;
        const char* caption;
        bool expanded;
        std::initializer_list<const char*> channels;
    };
    const Country countries[] = {
        {"fr", "France (4)", true, {"TF1", "France 24", "Euronews & Co", "M6 Music Hits Non-Stop 24/7"}},
        {"de", "Germany (2)", false, {"Das Erste", "ZDF"}},
        {"it", "Italy (1)", false, {"Rai News 24"}},
        {"es", "Spain (2)", false, {"La 1", "24h"}},
        {"", "Tom && Jerry Land (0)", false, {}},
    };
    for (const Country& country : countries) {
        int image = TChannelBar::kNoImage;
        // An empty flag code means no image, as for "Tom && Jerry Land (0)", which also has no
        // channels.
        if (*country.flag != '\0') {
            // AddImage returns the index of the flag it added from the resources, and the group is
            // given that index.
            image = bar.AddImage(QPixmap(QStringLiteral(":/vistrel/flags/%1.png").arg(country.flag)));
        }
        add(bar.AddGroup(country.caption, image, country.expanded), country.channels);
    }
    // Publishing now puts the rows in the view before anything is grabbed, without waiting for the
    // event loop.
    bar.Publish();
}

} // namespace

TEST_F(SkinTest, OnlyCaramelIsCarried) {
    struct Case {
        const char* name;
        bool carried;
    };
    // Names match exactly: a different case or an empty name carries no sheet.
    const Case cases[] = {{"Caramel", true}, {"UserSkin", false}, {"caramel", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!SkinStyleSheet(QString::fromUtf8(c.name)).isEmpty(), c.carried);
        EXPECT_EQ(ApplySkin(*qApp, QString::fromUtf8(c.name)), c.carried);
        // The cases run in order, so after "Caramel" set the sheet, "UserSkin" must leave it
        // empty: a name that carries nothing clears the sheet.
        EXPECT_EQ(qApp->styleSheet().isEmpty(), !c.carried);
    }
    EXPECT_EQ(SkinStyleSheet(kCaramelSkinName), CaramelStyleSheet());
    // The stored-skin name carries no built-in sheet.
    EXPECT_TRUE(SkinStyleSheet(kStoredSkinName).isEmpty());
}

TEST_F(SkinTest, EveryKindOfControlOfTheWindowIsDrawnByTheSkin) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> create;
    };
    std::vector<TChannel> channels;
    const Case cases[] = {
        {"menu bar",
         [] {
             auto bar = std::make_unique<QMenuBar>();
             bar->addMenu("&File");
             bar->addMenu("&View");
             return bar;
         }},
        {"tool bar",
         [] {
             auto bar = std::make_unique<QToolBar>();
             bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
             bar->addAction(CreateToolbarImages().Icon(ToolbarImage::AddChannel), "&Add Channel");
             return bar;
         }},
        {"group box",
         [] {
             auto box = std::make_unique<QGroupBox>("Search Channel");
             auto* layout = new QVBoxLayout(box.get());
             layout->addWidget(new QLabel("Enter &keyword:"));
             return box;
         }},
        {"line edit", [] { return std::make_unique<QLineEdit>("http://127.0.0.1/stream"); }},
        {"combo box",
         [] {
             auto box = std::make_unique<QComboBox>();
             box->addItem("English");
             return box;
         }},
        {"push button", [] { return std::make_unique<QPushButton>("&Clear Results"); }},
        {"scroll bar",
         [] {
             auto bar = std::make_unique<QScrollBar>(Qt::Vertical);
             bar->setRange(0, 100);
             bar->resize(14, 120);
             return bar;
         }},
        {"progress bar",
         [] {
             auto bar = std::make_unique<QProgressBar>();
             bar->setValue(40);
             return bar;
         }},
        {"message box",
         [] {
             return std::make_unique<QMessageBox>(QMessageBox::Information, "Vistrel",
                                                  "Please select channel first.", QMessageBox::Ok);
         }},
        {"dialog",
         [] {
             auto dialog = std::make_unique<QDialog>();
             dialog->resize(200, 100);
             return dialog;
         }},
        {"channel bar",
         [&channels] {
             auto bar = std::make_unique<TChannelBar>();
             FillLikeTheWindow(*bar, channels);
             bar->resize(190, 300);
             return bar;
         }},
    };
    // Each control is made twice, once without a sheet and once with Caramel applied, and the two
    // pictures must differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sheet left over from the previous case would otherwise style the plain widget.
        qApp->setStyleSheet(QString());
        const std::unique_ptr<QWidget> plain = c.create();
        const QImage before = Grab(*plain);

        g_messages.clear();
        // The handler covers only applying the skin and drawing the skinned widget, so warnings
        // from the plain drawing are not counted.
        const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
        ApplySkin(*qApp, kCaramelSkinName);
        const std::unique_ptr<QWidget> skinned = c.create();
        const QImage after = Grab(*skinned);
        qInstallMessageHandler(previous);

        // Google Test evaluates the streamed message only when the check fails, so front() is
        // reached only when the list has an entry.
        EXPECT_TRUE(g_messages.empty()) << g_messages.front();
        EXPECT_NE(before, after) << "the skin leaves it as the platform draws it";
    }
}

TEST_F(SkinTest, TheBarTakesItsColoursFromTheSkin) {
    TChannelBar bar;
    // Black first, so the checks below show that the sheet overwrote all three colours.
    bar.setSpecialTopColor(Qt::black);
    bar.setBodyColor(Qt::black);
    bar.setSelectionColor(Qt::black);
    ApplySkin(*qApp, kCaramelSkinName);
    // Polishing applies the application sheet to the bar, which sets its colour properties.
    bar.ensurePolished();
    EXPECT_EQ(bar.specialTopColor(), QColor("#d89b5c"));
    EXPECT_EQ(bar.bodyColor(), QColor("#fffaf3"));
    EXPECT_EQ(bar.selectionColor(), QColor("#f3d5ae"));
}

// Leaves a picture of a filled bar in the build tree, to look at after a change of the drawing.
TEST_F(SkinTest, ScreenshotOfAFilledBar) {
    ApplySkin(*qApp, kCaramelSkinName);
    QGroupBox box("Select Channel");
    auto* layout = new QVBoxLayout(&box);
    auto* bar = new TChannelBar;
    layout->addWidget(bar);
    std::vector<TChannel> channels;
    FillLikeTheWindow(*bar, channels);
    box.resize(200, 470);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Position 2 is France, after the two fixed groups; it is the only country group added
    // expanded.
    const TChannelBarGroup france = bar->GroupAt(2);
    ASSERT_TRUE(bar->SelectEntry(france, 1));
    // Entry selections in two groups, plus a focused current entry, put every entry state into the
    // picture.
    ASSERT_TRUE(bar->SelectEntry(bar->GroupAt(1), 0));
    bar->setFocus();
    bar->setCurrentIndex(bar->EntryIndex(france, 3));

    const QImage image = box.grab().toImage();
    // Test programs are built into the build tree's bin folder; the picture goes beside it.
    const std::filesystem::path folder =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() /
        "screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "channel_bar.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    EXPECT_TRUE(std::filesystem::file_size(file) > 0);

    // The first group's header is drawn highlighted, the others in the plain header colours.
    const auto headerColour = [&](int position) {
        const QRect header = bar->visualRect(bar->GroupIndex(bar->GroupAt(position)));
        const QPoint inBar(header.left() + 40, header.top() + 8);
        // The probe is a point 40 pixels in and 8 down inside the header, mapped from the viewport
        // into the box and scaled by devicePixelRatio, because the grabbed image is in device
        // pixels.
        return image.pixelColor(bar->viewport()->mapTo(&box, inBar) * image.devicePixelRatio());
    };
    const QColor special = headerColour(0);
    // Position 0 is My Channels, the highlighted one; position 3 is Germany, a plain header.
    const QColor plain = headerColour(3);
    // The highlighted header must be darker than a plain one by more than 40 points of lightness.
    EXPECT_LT(special.lightness() + 40, plain.lightness())
        << special.name().toStdString() << " vs " << plain.name().toStdString();
}
