// The now/next box under the media source, at an 11-point font on light, dark and skinned windows:
// a thin line of how far the programme has run, apart from the texts above and below it, and
// plainly visible against the background. The pictures go into the build tree's screenshots
// folder for people to look at.

#include "support/PaletteContrast.h"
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
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vistrel {
namespace {

using test::Contrast;
using test::DarkPalette;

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
