/*
 * Paints the control strip's icons in code rather than loading image files. Each shape is drawn on
 * a 16 by 16 grid that is scaled to the pixmap's size. Fills and strokes both use the caller's
 * colour on a transparent ground. PlayerIcon bundles several sizes of the same shape into one
 * QIcon.
 */
#include "ui/PlayerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vistrel {

namespace {

// Shapes on a 16 by 16 grid, scaled to every size drawn.
void PaintSpeaker(QPainter& painter) {
    QPainterPath speaker;
    speaker.moveTo(2, 6);
    speaker.lineTo(5, 6);
    speaker.lineTo(9, 2.5);
    speaker.lineTo(9, 13.5);
    speaker.lineTo(5, 10);
    speaker.lineTo(2, 10);
    speaker.closeSubpath();
    // Fills with the pen's colour, so the caller must set the pen before calling.
    painter.fillPath(speaker, painter.pen().color());
}

void PaintShape(QPainter& painter, PlayerIconKind kind, const QColor& color) {
    // The width is in grid units and scales with the pixmap: at 32 pixels the line is 3.2 pixels
    // wide.
    const QPen line(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case PlayerIconKind::Play: {
        QPainterPath triangle;
        triangle.moveTo(4, 2.5);
        triangle.lineTo(13.5, 8);
        triangle.lineTo(4, 13.5);
        triangle.closeSubpath();
        painter.fillPath(triangle, color);
        break;
    }
    case PlayerIconKind::Pause:
        painter.fillRect(QRectF(3.5, 2.5, 3.5, 11), color);
        painter.fillRect(QRectF(9, 2.5, 3.5, 11), color);
        break;
    case PlayerIconKind::Stop:
        painter.fillRect(QRectF(3, 3, 10, 10), color);
        break;
    case PlayerIconKind::Volume:
        PaintSpeaker(painter);
        // Angles are in sixteenths of a degree: the arc starts at -50° and spans 100°, so it
        // curves around the right side like a sound wave. The second, larger arc spans -55° to
        // 55°.
        painter.drawArc(QRectF(7, 5, 5, 6), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(7, 2.5, 8, 11), -55 * 16, 110 * 16);
        break;
    case PlayerIconKind::Muted:
        PaintSpeaker(painter);
        // Two crossing lines make an X to the right of the speaker.
        painter.drawLine(QPointF(10.5, 5.5), QPointF(15, 10.5));
        painter.drawLine(QPointF(15, 5.5), QPointF(10.5, 10.5));
        break;
    case PlayerIconKind::FullScreen:
        // Four corners pointing outwards.
        painter.drawPolyline(QPolygonF{{2, 6}, {2, 2}, {6, 2}});
        painter.drawPolyline(QPolygonF{{10, 2}, {14, 2}, {14, 6}});
        painter.drawPolyline(QPolygonF{{14, 10}, {14, 14}, {10, 14}});
        painter.drawPolyline(QPolygonF{{6, 14}, {2, 14}, {2, 10}});
        break;
    case PlayerIconKind::LeaveFullScreen:
        // Four corners pointing inwards.
        painter.drawPolyline(QPolygonF{{2, 6}, {6, 6}, {6, 2}});
        painter.drawPolyline(QPolygonF{{10, 2}, {10, 6}, {14, 6}});
        painter.drawPolyline(QPolygonF{{14, 10}, {10, 10}, {10, 14}});
        painter.drawPolyline(QPolygonF{{6, 14}, {6, 10}, {2, 10}});
        break;
    }
}

QPixmap Paint(PlayerIconKind kind, const QColor& color, int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the shape
    // goes on top.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap. At 24 pixels the factor is 1.5, so the play
    // triangle's tip at 13.5 lands at 20.25.
    painter.scale(size / 16.0, size / 16.0);
    PaintShape(painter, kind, color);
    return pixmap;
}

} // namespace

QIcon PlayerIcon(PlayerIconKind kind, const QColor& color) {
    QIcon icon;
    // Given several sizes, QIcon picks the pixmap closest to the size a button asks for, including
    // on high-density screens.
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(Paint(kind, color, size));
    }
    return icon;
}

} // namespace vistrel
