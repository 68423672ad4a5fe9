/*
 * Draws a focus ring kRingWidth pixels wide along the inside edge of the frame while
 * SetFocusShown(true) is in effect, and otherwise leaves only the auto-filled background. The ring
 * colour comes from the focusColor property, which the skin can set and which otherwise falls back
 * to the palette's Highlight role.
 */
#include "ui/PictureFrame.h"

#include <QPainter>

namespace vistrel {

TPictureFrame::TPictureFrame(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void TPictureFrame::SetFocusShown(bool shown) {
    // A repeated call with the same value schedules no repaint.
    if (shown == focusShown_) {
        return;
    }
    focusShown_ = shown;
    update();
}

QColor TPictureFrame::focusColor() const {
    return focusColor_.isValid() ? focusColor_ : palette().color(QPalette::Highlight);
}

void TPictureFrame::setFocusColor(const QColor& color) {
    focusColor_ = color;
    update();
}

void TPictureFrame::paintEvent(QPaintEvent*) {
    if (!focusShown_) {
        return;
    }
    QPainter painter(this);
    const QColor color = focusColor();
    const QRect all = rect();
    // Four bands rather than a stroked rectangle: exact pixels at any device pixel ratio.
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kRingWidth), color);
    // QRect::bottom() is top + height - 1, so for a frame 100 pixels high at top 0 this band
    // covers rows 98 and 99, flush with the lower edge.
    painter.fillRect(QRect(all.left(), all.bottom() - kRingWidth + 1, all.width(), kRingWidth), color);
    painter.fillRect(QRect(all.left(), all.top(), kRingWidth, all.height()), color);
    // right() is likewise left + width - 1, so this band ends on the last column.
    painter.fillRect(QRect(all.right() - kRingWidth + 1, all.top(), kRingWidth, all.height()), color);
}

} // namespace vistrel
