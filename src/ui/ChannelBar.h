#pragma once

#include "ui/ChannelBarTypes.h"
#include "ui/ImageLists.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>
#include <functional>
#include <string_view>

namespace vistrel {

class TChannelBarDelegate;
class TChannelBarModel;

// The navigation bar of the main window: collapsible groups of channel entries, each entry with a
// small image and the channel it stands for. Each group keeps its own selected entry; one group is
// the active one. A click on an entry (or Enter or Space on it) reports the entry's channel; a
// click on a group's header (or Enter or Space on it) folds or unfolds the group. Entries can be
// dragged out, but nothing is ever dropped into the bar.
//
// What is added is stored at once and shown on the next turn of the event loop (or at Publish()),
// so filling the bar with many thousands of entries costs one view update per group.
class TChannelBar : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(QColor headerTopColor READ headerTopColor WRITE setHeaderTopColor)
    Q_PROPERTY(QColor headerBottomColor READ headerBottomColor WRITE setHeaderBottomColor)
    Q_PROPERTY(QColor headerTextColor READ headerTextColor WRITE setHeaderTextColor)
    Q_PROPERTY(QColor specialTopColor READ specialTopColor WRITE setSpecialTopColor)
    Q_PROPERTY(QColor specialBottomColor READ specialBottomColor WRITE setSpecialBottomColor)
    Q_PROPERTY(QColor specialTextColor READ specialTextColor WRITE setSpecialTextColor)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QColor bodyColor READ bodyColor WRITE setBodyColor)
    Q_PROPERTY(QColor entryTextColor READ entryTextColor WRITE setEntryTextColor)
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor)
    Q_PROPERTY(QColor selectionFrameColor READ selectionFrameColor WRITE setSelectionFrameColor)
    Q_PROPERTY(QColor focusFrameColor READ focusFrameColor WRITE setFocusFrameColor)

public:
    static constexpr int kNoImage = -1;

    explicit TChannelBar(QWidget* parent = nullptr);
    ~TChannelBar() override;

    // Groups.
    TChannelBarGroup AddGroup(const QString& caption, int image = kNoImage, bool expanded = false);
    int GroupCount() const;
    TChannelBarGroup GroupAt(int position) const;
    // The group's position from the top, -1 for a stale handle.
    int GroupPosition(TChannelBarGroup group) const;
    // Removes the groups from the position to the end, with their entries.
    void RemoveGroupsFrom(int position);
    QString GroupCaption(TChannelBarGroup group) const;
    void SetGroupCaption(TChannelBarGroup group, const QString& caption);
    // More lines for an entry's tooltip, asked for each time it shows.
    void SetEntryHint(std::function<QString(const TChannel* channel)> hint);
    // A logo painted in place of an entry's image, asked for each time the entry is drawn; a null
    // pixmap keeps the image.
    void SetEntryLogo(std::function<QPixmap(const TChannel* channel)> logo);
    // The channel of an entry's index; null for a group's header or an invalid index.
    TChannel* ChannelAt(const QModelIndex& index) const;
    bool IsGroupVisible(TChannelBarGroup group) const;
    void SetGroupVisible(TChannelBarGroup group, bool visible);
    bool IsGroupExpanded(TChannelBarGroup group) const;
    void SetGroupExpanded(TChannelBarGroup group, bool expanded);

    // Entries. The caption is UTF-8; the channel is the caller's and is handed back on a click.
    // False for a stale group handle.
    bool AddEntry(TChannelBarGroup group, std::string_view caption, int image, TChannel* channel);
    // An entry captioned by the channel's name, read from the channel whenever it is shown: for a
    // channel that outlives its entry. False for a stale group handle.
    bool AddNamedEntry(TChannelBarGroup group, int image, TChannel& channel);
    // Makes room for this many more entries of the group at once.
    void ReserveEntries(TChannelBarGroup group, int count);
    // A group whose entries are the listed channels, all with the entry image, each captioned by
    // captionOf only when drawn; the list is kept, not copied. Entries cannot be added to it.
    TChannelBarGroup AddListGroup(const QString& caption, int image, bool expanded, TChannelBarList channels,
                                  int entryImage, TChannelBarCaption captionOf);
    // Shows other channels, captioned by captionOf, in a list group as in a group made anew: none
    // of its entries is selected or under the keyboard cursor, and it is not the active group. Its
    // rows change only when the channels differ. Returns the group's new handle (the one given goes
    // stale); null for a stale handle or a group that is no list group.
    TChannelBarGroup ReplaceListEntries(TChannelBarGroup group, TChannelBarList channels,
                                        TChannelBarCaption captionOf);
    int EntryCount(TChannelBarGroup group) const;
    TChannel* EntryChannel(TChannelBarGroup group, int entry) const;
    // The caption as it was given, which is also how it is shown.
    QString EntryCaption(TChannelBarGroup group, int entry) const;
    bool RemoveEntry(TChannelBarGroup group, int entry);

    // Marks of channels that do not play: the lookup gives the text shown with an entry's channel
    // (empty for none); entries with a text get a small mark and can be hidden. MarksChanged
    // shows what the lookup says now.
    void SetMarkLookup(std::function<QString(const TChannel* channel)> lookup);
    void MarksChanged();
    void SetHideMarked(bool hide);
    bool HidesMarked() const { return hideMarked_; }
    QString EntryMark(TChannelBarGroup group, int entry);
    bool IsEntryHidden(TChannelBarGroup group, int entry);

    // The pictures of groups and entries, referred to by index.
    const TImageList& Images() const { return images_; }
    int AddImage(const QIcon& icon);
    int AddImage(const QPixmap& pixmap);
    // Drops the pictures from index count on; images that groups still name are then not drawn.
    void TruncateImages(int count);

    // The group of the keyboard cursor (its header or one of its entries); null for none.
    TChannelBarGroup CurrentGroup() const;

    // The active group and each group's selected entry (-1 for none).
    TChannelBarGroup ActiveGroup() const;
    void SetActiveGroup(TChannelBarGroup group);
    int SelectedEntry(TChannelBarGroup group) const;
    // Makes the entry the group's selected one, -1 selects none; false for a stale handle or a
    // row outside the group.
    bool SelectEntry(TChannelBarGroup group, int entry);

    // Does what a click on the entry does, and brings it into view: its group opens, the keyboard
    // cursor moves onto it. False for a stale handle or a row outside the group.
    bool ActivateEntry(TChannelBarGroup group, int entry);

    // What lies under a point of the viewport.
    TChannelBarHit HitTest(const QPoint& viewportPosition) const;

    // Model indices of a group's header and of an entry (publishing what is pending first).
    QModelIndex GroupIndex(TChannelBarGroup group);
    QModelIndex EntryIndex(TChannelBarGroup group, int entry);

    // Shows what was added so far now instead of on the next turn of the event loop.
    void Publish();

    QColor headerTopColor() const;
    void setHeaderTopColor(const QColor& color);
    QColor headerBottomColor() const;
    void setHeaderBottomColor(const QColor& color);
    QColor headerTextColor() const;
    void setHeaderTextColor(const QColor& color);
    QColor specialTopColor() const;
    void setSpecialTopColor(const QColor& color);
    QColor specialBottomColor() const;
    void setSpecialBottomColor(const QColor& color);
    QColor specialTextColor() const;
    void setSpecialTextColor(const QColor& color);
    QColor frameColor() const;
    void setFrameColor(const QColor& color);
    QColor bodyColor() const;
    void setBodyColor(const QColor& color);
    QColor entryTextColor() const;
    void setEntryTextColor(const QColor& color);
    QColor hoverTextColor() const;
    void setHoverTextColor(const QColor& color);
    QColor selectionColor() const;
    void setSelectionColor(const QColor& color);
    QColor selectionFrameColor() const;
    void setSelectionFrameColor(const QColor& color);
    QColor focusFrameColor() const;
    void setFocusFrameColor(const QColor& color);

    // Wide enough that a group caption of ordinary length with its count, such as
    // "United States (14)", shows whole in the bar's font, beside a scroll bar.
    QSize sizeHint() const override;
    // Narrower, captions are shortened in the middle of their names, keeping their counts.
    QSize minimumSizeHint() const override;
    // The width at which the widest group caption shows whole beside a scroll bar.
    int WholeCaptionsWidth() const;

    QModelIndex indexAt(const QPoint& point) const override;
    void selectAll() override;

signals:
    // An entry was clicked, or Enter or Space was pressed on it; it is now its group's selected
    // entry and its group is the active one.
    void EntryClicked(TChannel* channel);
    // A context menu was asked for at a point of the viewport (mouse or keyboard). The bar opens no
    // menu itself: the receiver looks at HitTest() and decides.
    void ContextMenuRequested(const QPoint& viewportPosition, const QPoint& globalPosition);
    // Groups were added or removed, or a caption changed: WholeCaptionsWidth() may differ.
    void GroupCaptionsChanged();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setModel(QAbstractItemModel* model) override;
    void Activate(const QModelIndex& index);
    // Home and End go to the first and last group, Left and Right close and open the current one.
    bool MoveByGroupKey(int key);
    void ApplyGroupStates(int first, int last);
    int RowWidthForText(int textWidth) const;
    void ForgetCaptionWidths();
    void SetHovered(const QModelIndex& index);
    void StartEntryDrag(const QModelIndex& index);
    // Hides the published entries of a group from first to last that have a mark, and shows the
    // others.
    void ApplyEntryMarks(const QModelIndex& header, int first, int last);

    TImageList images_;
    TChannelBarModel* model_;
    TChannelBarDelegate* delegate_;
    TChannelBarGroup activeGroup_;
    QPersistentModelIndex hovered_;
    QPersistentModelIndex dragCandidate_;
    QPoint dragStart_;
    QElapsedTimer lastTyped_;
    // The widest group caption's text width, -1 until measured again.
    mutable int widestCaption_ = -1;
    bool hideMarked_ = false;
};

} // namespace vistrel
