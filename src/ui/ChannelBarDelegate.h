#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace vistrel {

// The colours of the channel bar; the skin sets them through the bar's properties.
struct TChannelBarColors {
    QColor headerTop{0xfd, 0xf6, 0xec};
    QColor headerBottom{0xec, 0xd2, 0xb0};
    QColor headerText{0x5a, 0x35, 0x17};
    QColor specialTop{0xd8, 0x9b, 0x5c};
    QColor specialBottom{0x93, 0x59, 0x2a};
    QColor specialText{0xff, 0xff, 0xff};
    QColor frame{0xcf, 0xa6, 0x79};
    QColor body{0xff, 0xfa, 0xf3};
    QColor entryText{0x3b, 0x24, 0x14};
    QColor hoverText{0xa3, 0x4f, 0x12};
    QColor selection{0xf3, 0xd5, 0xae};
    QColor selectionFrame{0xc8, 0x89, 0x4a};
    // The keyboard cursor: strong enough to find at a glance while arrowing through the bar.
    QColor focusFrame{0xd9, 0x60, 0x0b};
};

// Draws the channel bar in the explorer-bar look: each group a rounded panel with a gradient header
// (image, caption, expand button) and a light body holding its entries as links with a small image.
// Every row has the same height; a header row keeps the gap between groups above its panel.
class TChannelBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kGroupGap = 5;
    static constexpr int kSideMargin = 6;
    static constexpr int kImageSize = 16;

    explicit TChannelBarDelegate(QObject* parent = nullptr);

    TChannelBarColors& Colors() { return colors_; }
    const TChannelBarColors& Colors() const { return colors_; }
    // The logo drawn in place of an entry's image; a null pixmap keeps the image.
    void SetLogoLookup(std::function<QPixmap(const QModelIndex& entry)> lookup) { logoLookup_ = std::move(lookup); }

    static int RowHeight(const QFontMetrics& metrics);
    // Where a group's caption is drawn in its header row, with or without the group's image.
    static QRect HeaderTextRect(const QRect& row, bool withImage);
    // The width of a header row whose caption area is the given width.
    static int HeaderRowWidth(int textWidth, bool withImage);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TChannelBarColors colors_;
    std::function<QPixmap(const QModelIndex& entry)> logoLookup_;
};

} // namespace vistrel
