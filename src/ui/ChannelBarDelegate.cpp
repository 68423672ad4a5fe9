/*
 * Paints every row of the channel bar. paint() sorts a row by the model's KindRole into a group
 * header or an entry, and keeps the view's painter state by saving and restoring around both. All
 * geometry is worked out left to right, and each rectangle is passed through Mirrored against the
 * whole row just before drawing, so a right-to-left bar is mirrored in place. A header and its
 * entries join into one panel: an open header that has entries leaves its bottom square, middle
 * entries draw only side lines, and the last entry closes the panel with rounded bottom corners.
 * HeaderTextRect and HeaderRowWidth use the same header layout as PaintHeader, so widths measured
 * through them match what is drawn.
 */
#include "ui/ChannelBarDelegate.h"

#include "ui/CaptionElision.h"
#include "ui/ChannelBarModel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace vistrel {

namespace {

// Corner radius of the panels; the corner arcs in HalfRoundedRect use a box twice this size.
constexpr qreal kRadius = 5.0;
// Side of the round fold button; HeaderButton puts it 6 pixels in from the content's right edge.
constexpr int kButtonSize = 14;

// A rectangle with rounded corners at the top only, or at the bottom only.
QPainterPath HalfRoundedRect(const QRectF& rect, bool roundTop) {
    // Each corner is a quarter arc in a 2*kRadius box; the straight edges stop kRadius short of
    // the corners so the arcs join them.
    QPainterPath path;
    const qreal d = 2 * kRadius;
    if (roundTop) {
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.left(), rect.top() + kRadius);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
        path.lineTo(rect.right() - kRadius, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.bottomRight());
        path.closeSubpath();
    } else {
        // Left open, unlike the top shape: stroking it draws both sides and the bottom but no line
        // across the top, where the entry meets the row above. PaintEntry closes a copy before
        // filling it.
        path.moveTo(rect.topLeft());
        path.lineTo(rect.left(), rect.bottom() - kRadius);
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
        path.lineTo(rect.right() - kRadius, rect.bottom());
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270, 90);
        path.lineTo(rect.topRight());
    }
    return path;
}

// The rows are laid out left to right; a right-to-left bar shows them mirrored in the row.
QRectF Mirrored(Qt::LayoutDirection direction, const QRect& row, const QRectF& rect) {
    if (direction != Qt::RightToLeft) {
        return rect;
    }
    QRectF mirrored = rect;
    // Reflects the rectangle across the row's centre. Example: a row at x 0, 200 wide, and a
    // rectangle at x 10, 16 wide gives 200 - 10 - 16 = 174, so it ends 10 pixels from the right
    // edge.
    mirrored.moveLeft(2 * row.x() + row.width() - rect.x() - rect.width());
    return mirrored;
}

QRect Mirrored(Qt::LayoutDirection direction, const QRect& row, const QRect& rect) {
    // QStyle::visualRect does the same reflection for integer rectangles; the QRectF overload
    // exists because visualRect takes only QRect.
    return QStyle::visualRect(direction, row, rect);
}

void PaintImage(QPainter* painter, const QModelIndex& index, int left, const QRect& row,
                Qt::LayoutDirection direction, const QRect& whole) {
    // The model gives no decoration when the image index is outside the image list, so nothing is
    // drawn then.
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (icon.isNull()) {
        return;
    }
    // Centred vertically: a row 30 high puts the 16-pixel image 7 pixels below its top.
    const QRect target(left, row.top() + (row.height() - TChannelBarDelegate::kImageSize) / 2,
                       TChannelBarDelegate::kImageSize, TChannelBarDelegate::kImageSize);
    icon.paint(painter, Mirrored(direction, whole, target));
}

// A logo fills the image's square, centred, keeping its proportions.
void PaintLogo(QPainter* painter, const QPixmap& logo, int left, const QRect& row, Qt::LayoutDirection direction,
               const QRect& whole) {
    constexpr int kSide = TChannelBarDelegate::kImageSize;
    // Example: a 64x32 logo scales to 16x8; it is then centred in the square, so in a row 30 high
    // it starts 11 pixels below the top, with no horizontal offset.
    const QSize size = (logo.deviceIndependentSize().toSize()).scaled(kSide, kSide, Qt::KeepAspectRatio);
    const QRect target(left + (kSide - size.width()) / 2, row.top() + (row.height() - size.height()) / 2,
                       size.width(), size.height());
    // The render hint is changed only for this pixmap; save and restore keep it from leaking into
    // the caption.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(Mirrored(direction, whole, target), logo);
    painter->restore();
}

// A channel that does not play: a small red "no entry" sign over the lower corner of its image,
// readable on light and dark skins alike.
void PaintMark(QPainter* painter, int imageLeft, const QRect& row, Qt::LayoutDirection direction,
               const QRect& whole) {
    constexpr int kSize = 9;
    // The 9-pixel sign starts 8 pixels into the image on each axis, so it covers the image's lower
    // corner and reaches one pixel past it.
    const int imageTop = row.top() + (row.height() - TChannelBarDelegate::kImageSize) / 2;
    const QRect sign = Mirrored(direction, whole,
                                QRect(imageLeft + TChannelBarDelegate::kImageSize - kSize + 1,
                                      imageTop + TChannelBarDelegate::kImageSize - kSize + 1, kSize, kSize));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::white, 1));
    painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
    // The half-pixel inset keeps the 1-pixel outline inside the sign's square and on pixel
    // centres.
    painter->drawEllipse(QRectF(sign).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->setPen(QPen(Qt::white, 1.6));
    const QPointF center = QRectF(sign).center();
    // A horizontal bar 4.4 pixels long through the sign's centre.
    painter->drawLine(QPointF(center.x() - 2.2, center.y()), QPointF(center.x() + 2.2, center.y()));
    painter->restore();
}

// Left in a left-to-right bar, right in a right-to-left one.
int LeadingAlignment(Qt::LayoutDirection direction) {
    // One flag set for drawText: leading-edge horizontal alignment, vertical centring and a single
    // line.
    return static_cast<int>(QStyle::visualAlignment(direction, Qt::AlignLeft)) | Qt::AlignVCenter |
           Qt::TextSingleLine;
}

// The header's panel without its outline.
QRect HeaderContent(const QRect& row) {
    using Delegate = TChannelBarDelegate;
    // The row is inset by the side margin on both sides and by the group gap at the top. The
    // half-pixel inset places the 1-pixel outline on pixel centres, and the bottom grows by half a
    // pixel so the panel reaches the row's bottom edge.
    const QRectF panel =
        QRectF(row.adjusted(Delegate::kSideMargin, Delegate::kGroupGap, -Delegate::kSideMargin, 0))
            .adjusted(0.5, 0.5, -0.5, 0.5);
    return panel.toAlignedRect().adjusted(0, 0, 0, -1);
}

// The round button at the right end of a header.
QRectF HeaderButton(const QRect& content) {
    // Dividing by 2.0 keeps a half pixel when the content height and the button size differ by an
    // odd number, so the button stays exactly centred.
    return QRectF(content.right() - 6 - kButtonSize, content.top() + (content.height() - kButtonSize) / 2.0,
                  kButtonSize, kButtonSize);
}

} // namespace

QRect TChannelBarDelegate::HeaderTextRect(const QRect& row, bool withImage) {
    const QRect content = HeaderContent(row);
    // With an image the text starts after a 6-pixel gap, the image and another 6 pixels; without
    // one it starts 8 pixels in. It ends 4 pixels before the button.
    const int textLeft = content.left() + (withImage ? 6 + kImageSize + 6 : 8);
    const int textRight = static_cast<int>(HeaderButton(content).left()) - 4;
    return QRect(textLeft, content.top(), textRight - textLeft, content.height());
}

int TChannelBarDelegate::HeaderRowWidth(int textWidth, bool withImage) {
    // The header's parts around the text have fixed sizes, so laying out one wide sample row
    // measures them once. With an image the sample's text area is 935 pixels wide, so a 120-pixel
    // caption needs a row of 120 + 1000 - 935 = 185 pixels.
    constexpr int kSampleWidth = 1000;
    const QRect sample(0, 0, kSampleWidth, 40);
    return textWidth + kSampleWidth - HeaderTextRect(sample, withImage).width();
}

TChannelBarDelegate::TChannelBarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int TChannelBarDelegate::RowHeight(const QFontMetrics& metrics) {
    // Every row, header or entry, has this height. A font 15 pixels high gives 15 + 10 = 25; a
    // font shorter than the 16-pixel image gives 26.
    return std::max(metrics.height(), kImageSize) + 10;
}

QSize TChannelBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Only the height matters; the width is taken from the view's option unchanged.
    return QSize(option.rect.width(), RowHeight(option.fontMetrics));
}

void TChannelBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (index.data(TChannelBarModel::KindRole).toInt() == TChannelBarModel::GroupKind) {
        PaintHeader(painter, option, index);
    } else {
        PaintEntry(painter, option, index);
    }
    painter->restore();
}

void TChannelBarDelegate::PaintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // The model marks the group at position 0 as special; it gets its own gradient, outline and
    // text colours.
    const bool special = index.data(TChannelBarModel::SpecialGroupRole).toBool();
    const bool open = option.state.testFlag(QStyle::State_Open);
    // The view sets State_Children only when the group has published entries.
    const bool hasEntries = option.state.testFlag(QStyle::State_Children);
    const QRect row = option.rect;
    const QRectF panel =
        QRectF(row.adjusted(kSideMargin, kGroupGap, -kSideMargin, 0)).adjusted(0.5, 0.5, -0.5, 0.5);

    const QColor top = special ? colors_.specialTop : colors_.headerTop;
    const QColor bottom = special ? colors_.specialBottom : colors_.headerBottom;
    QLinearGradient gradient(panel.topLeft(), panel.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath shape;
    // An open group with entries gets a flat bottom so its entries' body continues the panel.
    // Otherwise the panel is rounded all round and one pixel shorter, so its bottom outline stays
    // inside the row.
    if (open && hasEntries) {
        shape = HalfRoundedRect(panel, true);
    } else {
        shape.addRoundedRect(panel.adjusted(0, 0, 0, -1), kRadius, kRadius);
    }
    painter->setPen(QPen(special ? colors_.specialBottom.darker(115) : colors_.frame, 1));
    painter->setBrush(gradient);
    painter->drawPath(shape);

    const QRect content = HeaderContent(row);
    // A group without a usable image gets no decoration, and its caption then starts further left.
    const bool withImage = !index.data(Qt::DecorationRole).isNull();
    if (withImage) {
        PaintImage(painter, index, content.left() + 6, content, option.direction, row);
    }

    // The round button on the right shows which way a click folds the group.
    const QRectF button = Mirrored(option.direction, row, HeaderButton(content));
    const QColor textColor = special ? colors_.specialText : colors_.headerText;
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(special ? colors_.specialText : colors_.frame, 1));
    // A translucent white fill: more opaque under the mouse, and much fainter on the special
    // group's dark gradient.
    painter->setBrush(special ? QColor(255, 255, 255, hover ? 90 : 50)
                              : QColor(255, 255, 255, hover ? 255 : 190));
    painter->drawEllipse(button);
    const QPointF c = button.center();
    const qreal w = 3.0;
    // The sign of h flips the caret: an open group draws it pointing up, a closed one pointing
    // down.
    const qreal h = open ? -1.6 : 1.6;
    painter->setPen(QPen(special ? colors_.specialText : colors_.headerText, 1.6, Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(QPolygonF{{c.x() - w, c.y() - h}, {c.x(), c.y() + h}, {c.x() + w, c.y() - h}});

    QFont font = option.font;
    font.setBold(true);
    font.setUnderline(hover);
    painter->setFont(font);
    painter->setPen(textColor);
    const QRect textRect = Mirrored(option.direction, row, HeaderTextRect(row, withImage));
    // Measured with the same bold font it is drawn in, since bold text runs wider than
    // option.font.
    const QString text =
        ElideGroupCaption(index.data(Qt::DisplayRole).toString(), QFontMetrics(font), textRect.width());
    painter->drawText(textRect, LeadingAlignment(option.direction), text);

    // The focus frame sits 3 pixels inside the panel and 4 above its bottom, clear of the outline.
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(colors_.focusFrame, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(panel.adjusted(3, 3, -3, -4), kRadius - 2, kRadius - 2);
    }
}

void TChannelBarDelegate::PaintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QRect row = option.rect;
    // Either the model's last published row or the row the view marks as the end closes the panel.
    const bool last = index.data(TChannelBarModel::LastEntryRole).toBool() ||
                      option.viewItemPosition == QStyleOptionViewItem::End;
    // The half-pixel top offset makes each row's body overlap the one above, so the stacked side
    // lines show no seam.
    const QRectF body = QRectF(row.adjusted(kSideMargin, 0, -kSideMargin, 0)).adjusted(0.5, -0.5, -0.5, -0.5);

    painter->setPen(Qt::NoPen);
    painter->setBrush(colors_.body);
    // The fill and the outline are drawn separately because the bottom path is left open; only a
    // closed copy is filled.
    if (last) {
        QPainterPath fill = HalfRoundedRect(body, false);
        fill.closeSubpath();
        painter->drawPath(fill);
    } else {
        painter->drawRect(body);
    }
    painter->setPen(QPen(colors_.frame, 1));
    painter->setBrush(Qt::NoBrush);
    if (last) {
        painter->drawPath(HalfRoundedRect(body, false));
    } else {
        // Middle entries draw only their sides, so a stack of them reads as one continuous frame.
        painter->drawLine(body.topLeft(), body.bottomLeft());
        painter->drawLine(body.topRight(), body.bottomRight());
    }

    // Inset 5 pixels at the sides and 2 at the top and bottom; the last entry loses one more pixel
    // at the bottom so its selection clears the rounded frame.
    const QRect content = body.toAlignedRect().adjusted(5, 2, -5, last ? -3 : -2);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected) {
        painter->setPen(QPen(colors_.selectionFrame, 1));
        painter->setBrush(colors_.selection);
        painter->drawRoundedRect(QRectF(content).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(colors_.focusFrame, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(content).adjusted(1, 1, -1, -1), 3, 3);
    }

    const int imageLeft = content.left() + 6;
    // Asked on every paint; a null pixmap, or no lookup at all, falls back to the entry's image.
    const QPixmap logo = logoLookup_ ? logoLookup_(index) : QPixmap();
    if (logo.isNull()) {
        PaintImage(painter, index, imageLeft, content, option.direction, row);
    } else {
        PaintLogo(painter, logo, imageLeft, content, option.direction, row);
    }
    // MarkedRole asks the model's mark lookup on each read, so the sign follows the lookup without
    // any cached state.
    if (index.data(TChannelBarModel::MarkedRole).toBool()) {
        PaintMark(painter, imageLeft, content, option.direction, row);
    }
    const int textLeft = imageLeft + kImageSize + 6;
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    QFont font = option.font;
    font.setUnderline(hover);
    painter->setFont(font);
    painter->setPen(hover ? colors_.hoverText : colors_.entryText);
    const QRect textRect =
        Mirrored(option.direction, row,
                 QRect(textLeft, content.top(), content.right() - 4 - textLeft, content.height()));
    // Entry text is cut off at its end, unlike headers, which go through ElideGroupCaption.
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, LeadingAlignment(option.direction), text);
}

} // namespace vistrel
