// The now/next box under the media source, at an 11-point font on light, dark and skinned windows:
// a thin line of how far the programme has run, apart from the texts above and below it, and
// plainly visible against the background. The pictures go into the build tree's screenshots
// folder for people to look at.

#include "support/TestFiles.h"
#include "ui/GuideNowNextBox.h"
#include "ui/GuideProgressLine.h"
#include "ui/Skin.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vistrel {
namespace {

// The palette of a dark desktop theme, as such themes hand it to Qt programs.
QPalette DarkPalette() {
    QPalette dark;
    const QColor text(0xe6, 0xe6, 0xe6);
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(const QColor& color) {
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

struct TPaletteCase {
    const char* Name;
    bool Skinned;
    bool Dark;
};

class GuideNowNextBoxTest : public testing::TestWithParam<TPaletteCase> {
protected:
    void SetUp() override {
        desktopFont_ = QApplication::font();
        QFont font = desktopFont_;
        font.setPointSize(11);
        QApplication::setFont(font);
    }
    void TearDown() override {
        ApplySkin(*qApp, QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(desktopFont_);
    }

    QFont desktopFont_;
};

TEST_P(GuideNowNextBoxTest, AThinLineApartFromTheTextsThatStandsOut) {
    const TPaletteCase& c = GetParam();
    ApplySkin(*qApp, c.Skinned ? QString::fromLatin1(kCaramelSkinName) : QString());
    QApplication::setPalette(c.Dark ? DarkPalette() : QApplication::style()->standardPalette());

    // The box lies in the player box, a group box that the skin paints itself, as in the window.
    QGroupBox page;
    page.setAutoFillBackground(true);
    TGuideNowNextBox box(&page);
    const std::int64_t now = 1'800'000'000;
    box.Show({TGuideProgramme{now - 1800, now + 1800, "Morning Show", "", ""},
              TGuideProgramme{now + 1800, now + 3600, "Quiz", "", ""}},
             now);
    box.resize(360, box.sizeHint().height());
    page.resize(box.size() + QSize(20, 20));
    box.move(10, 10);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage picture = page.grab(box.geometry()).toImage();
    const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.save(
        QString::fromStdString((folder / ("guide-now-next-" + std::string(c.Name) + ".png")).string())));

    // A line, not a bar: a few pixels high, as wide as the texts.
    const QRect line = box.barNowProgress->geometry();
    EXPECT_GE(line.height(), 2);
    EXPECT_LE(line.height(), 5);
    EXPECT_EQ(line.width(), box.lblNow->width());
    EXPECT_EQ(box.barNowProgress->value(), TGuideProgressLine::kMaximum / 2);

    // Both texts whole at their font, with room between them and the line.
    for (const QLabel* label : {box.lblNow, box.lblNext}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height());
    }
    EXPECT_GE(line.top() - box.lblNow->geometry().bottom() - 1, 3);
    EXPECT_GE(box.lblNext->geometry().top() - line.bottom() - 1, 3);

    // The part run and the part to come both stand out from the background, and from each other.
    const QColor background = picture.pixelColor(line.left() + 1, box.lblNow->geometry().bottom() + 1);
    const int middle = line.top() + line.height() / 2;
    const QColor done = picture.pixelColor(line.left() + line.width() / 4, middle);
    const QColor toCome = picture.pixelColor(line.left() + line.width() * 3 / 4, middle);
    EXPECT_GE(Contrast(done, background), 3.0)
        << done.name().toStdString() << " on " << background.name().toStdString();
    EXPECT_GE(Contrast(toCome, background), 1.4)
        << toCome.name().toStdString() << " on " << background.name().toStdString();
    EXPECT_GE(Contrast(done, toCome), 2.0)
        << done.name().toStdString() << " beside " << toCome.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, GuideNowNextBoxTest,
                         testing::Values(TPaletteCase{"plain-light", false, false},
                                         TPaletteCase{"plain-dark", false, true},
                                         TPaletteCase{"caramel-light", true, false},
                                         TPaletteCase{"caramel-dark", true, true}),
                         [](const testing::TestParamInfo<TPaletteCase>& paletteCase) {
                             std::string name = paletteCase.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace vistrel
