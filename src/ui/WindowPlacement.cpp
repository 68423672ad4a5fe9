#include "ui/WindowPlacement.h"

#include <algorithm>

namespace vistrel {

namespace {
// Enough of the window's top edge to grab it with the mouse and move it back.
constexpr int kLeastGrabbableWidth = 80;
constexpr int kLeastGrabbableHeight = 20;

QRect Centred(const QSize& size, const QRect& screen) {
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(screen.center());
    return rect;
}
} // namespace

QRect StartGeometry(const QRect& remembered, const QSize& firstSize, const QList<QRect>& screens,
                    const QRect& primaryScreen) {
    if (remembered.width() <= 0 || remembered.height() <= 0) {
        return Centred(firstSize, primaryScreen);
    }
    for (const QRect& screen : screens) {
        const QRect top(remembered.topLeft(), QSize(remembered.width(), kLeastGrabbableHeight));
        const QRect shown = top & screen;
        if (shown.width() < std::min(kLeastGrabbableWidth, remembered.width()) ||
            shown.height() < kLeastGrabbableHeight) {
            continue;
        }
        // A screen smaller than it was: the window shrinks to it and stays on it.
        QRect placed = remembered;
        placed.setSize(remembered.size().boundedTo(screen.size()));
        if (placed.right() > screen.right()) {
            placed.moveRight(screen.right());
        }
        if (placed.bottom() > screen.bottom()) {
            placed.moveBottom(screen.bottom());
        }
        if (placed.left() < screen.left()) {
            placed.moveLeft(screen.left());
        }
        if (placed.top() < screen.top()) {
            placed.moveTop(screen.top());
        }
        return placed;
    }
    return Centred(remembered.size().boundedTo(primaryScreen.size()), primaryScreen);
}

} // namespace vistrel
