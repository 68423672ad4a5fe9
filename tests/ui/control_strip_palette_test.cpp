// The player's control strip on light and dark desktops, with and without the skin: every button's
// picture must stand out from what is behind it. The pictures go into the build tree's
// screenshots folder for people to look at.

#include "support/PaletteContrast.h"
#include "support/TestFiles.h"
#include "ui/PlayerControls.h"
#include "ui/Skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vistrel {
namespace {

using test::Contrast;
using test::DarkPalette;

struct PaletteCase {
    const char* name;
    bool skinned;
    bool dark;
};

class ControlStripPaletteTest : public testing::TestWithParam<PaletteCase> {
protected:
    void TearDown() override {
        ApplySkin(*qApp, QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

TEST_P(ControlStripPaletteTest, EveryPictureStandsOutFromItsBackground) {
    const PaletteCase& c = GetParam();
    ApplySkin(*qApp, c.skinned ? QString::fromLatin1(kCaramelSkinName) : QString());
    QApplication::setPalette(c.dark ? DarkPalette() : QApplication::style()->standardPalette());

    TPlayerControls strip;
    strip.ShowState(true, false, 60, false);
    strip.resize(360, strip.sizeHint().height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    const QImage picture = strip.grab().toImage();
    const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.save(
        QString::fromStdString((folder / ("control-strip-" + std::string(c.name) + ".png")).string())));

    for (const char* name : {"btnPlayPause", "btnStop", "btnMute", "btnFullScreen"}) {
        SCOPED_TRACE(name);
        const auto* button = strip.findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr);
        const QRect area = button->geometry();
        // The button is flat until hovered: its corner shows the strip's background.
        const QColor background = picture.pixelColor(area.topLeft() + QPoint(1, 1));
        const QRect icon(area.center() - QPoint(8, 8), QSize(16, 16));
        int standingOut = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x) {
                if (Contrast(picture.pixelColor(x, y), background) >= 4.5) {
                    ++standingOut;
                }
            }
        }
        // A picture's worth of pixels at the contrast asked of text, not a few stray ones.
        EXPECT_GE(standingOut, 24) << "background " << background.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ControlStripPaletteTest,
                         testing::Values(PaletteCase{"plain-light", false, false},
                                         PaletteCase{"plain-dark", false, true},
                                         PaletteCase{"caramel-light", true, false},
                                         PaletteCase{"caramel-dark", true, true}),
                         [](const testing::TestParamInfo<PaletteCase>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace vistrel
