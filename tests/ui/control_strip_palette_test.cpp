// The player's control strip on light and dark desktops, with and without the skin: every button's
// picture must stand out from what is behind it. The pictures go into the build tree's
// screenshots folder for people to look at.

#include "support/TestFiles.h"
#include "ui/PlayerControls.h"
#include "ui/Skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QToolButton>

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
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, text);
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
