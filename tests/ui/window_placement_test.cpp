/*
 * Tests StartGeometry, which picks a window's starting rectangle from four inputs: the remembered
 * rectangle, the size for a first start, the screens present and the primary screen. A table of
 * cases is checked in turn.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct PlacementCase {
    const char* label;
    QRect remembered;
    QList<QRect> screens;
    QRect expected;
};

TEST(WindowPlacementTest, KeepsARememberedPlaceOnlyWhereItCanBeReached) {
    const QRect primary(0, 0, 1280, 1000);
    const QRect right(1280, 0, 1920, 1050);
    const QSize first(660, 518);
    // Worked numbers: with nothing remembered, 660x518 is centred on 1280x1000 at ((1280-660)/2,
    // (1000-518)/2) = (310, 241). A remembered 900x700 that must be centred lands at (190, 150).
    // One whose right edge reaches x = 1900 is moved back to x = 1280 - 900 = 380.
    const PlacementCase cases[] = {
        {"nothing remembered: the first size in the middle", QRect(), {primary}, QRect(310, 241, 660, 518)},
        {"on the primary screen", QRect(100, 80, 900, 700), {primary}, QRect(100, 80, 900, 700)},
        {"on the second screen", QRect(1500, 100, 900, 700), {primary, right}, QRect(1500, 100, 900, 700)},
        {"the second screen has gone: centred at its size",
         QRect(1500, 100, 900, 700),
         {primary},
         QRect(190, 150, 900, 700)},
        {"partly beyond the right edge: moved back onto the screen",
         QRect(1000, 100, 900, 700),
         {primary},
         QRect(380, 100, 900, 700)},
        {"above the top, its title out of reach",
         QRect(100, -300, 900, 700),
         {primary},
         QRect(190, 150, 900, 700)},
        {"larger than the screen now: shrunk to it", QRect(0, 0, 2000, 1400), {primary}, primary},
        {"only a sliver of the title on the screen",
         QRect(1250, 100, 900, 700),
         {primary},
         QRect(190, 150, 900, 700)},
        {"a screen left of the primary one",
         QRect(-1200, 50, 800, 600),
         {QRect(-1280, 0, 1280, 1024), primary},
         QRect(-1200, 50, 800, 600)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StartGeometry(c.remembered, first, c.screens, primary), c.expected);
    }
}

} // namespace
} // namespace vistrel
