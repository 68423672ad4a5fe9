/*
 * A tree view that shows channel groups as headers with their entries below. It owns its
 * TChannelBarModel, which most group and entry calls forward to, and a TChannelBarDelegate that
 * paints every row. The view keeps state the model does not hold: the active group, the hovered
 * row, a pending drag, a cached widest-caption width and whether marked entries are hidden. Qt's
 * own handling never changes the selection, and SelectEntry keeps at most one selected entry per
 * group. EntryClicked is emitted only from Activate, which clicks, Enter, Return, Space and
 * ActivateEntry reach.
 */
#include "ui/ChannelBar.h"

#include <algorithm>

#include "ui/ChannelBarDelegate.h"
#include "ui/ChannelBarModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vistrel {

// The model is built from images_ in this initialiser list, so images_ must be declared before
// model_ in the class.
TChannelBar::TChannelBar(QWidget* parent)
    : QTreeView(parent), images_(CreateChannelBarImages()), model_(new TChannelBarModel(images_, this)),
      delegate_(new TChannelBarDelegate(this)) {
    // QTreeView's setModel is named directly because this class's own setModel override does
    // nothing.
    QTreeView::setModel(model_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(true);
    // A single click already reaches Activate, which toggles a header, so a double click must not
    // toggle it back.
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection holds one entry per group; selectionCommand() keeps the user's clicks and keys
    // from changing it any other way.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Dragging is started by the bar itself (one entry, never the selection); drops are refused.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    // drawRow stretches every row to the viewport's width, so there is never anything to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tracking lets mouseMoveEvent follow the hovered row while no button is held.
    setMouseTracking(true);

    connect(this, &QTreeView::clicked, this, &TChannelBar::Activate);
    // The model's expanded flag follows the view whether the user expanded the group or
    // setExpanded did.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { model_->SetGroupExpandedFlag(model_->GroupOf(index), true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        model_->SetGroupExpandedFlag(model_->GroupOf(index), false);
    });
    // Inserts at top level are new groups, whose hidden and expanded states are applied from the
    // model's flags. Inserts under a header are entries, whose marks are applied only while marked
    // entries are hidden.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                if (!parentIndex.isValid()) {
                    ApplyGroupStates(first, last);
                    ForgetCaptionWidths();
                    // New groups come with their entries.
                    for (int position = first; hideMarked_ && position <= last; ++position) {
                        const QModelIndex header = model_->index(position, 0);
                        // For an empty group the last row is -1, so ApplyEntryMarks does nothing.
                        ApplyEntryMarks(header, 0, model_->rowCount(header) - 1);
                    }
                } else if (hideMarked_) {
                    ApplyEntryMarks(parentIndex, first, last);
                }
            });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parentIndex) {
        // Only group removals change the captions, so removed entries keep the cached width.
        if (!parentIndex.isValid()) {
            ForgetCaptionWidths();
        }
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        // Only topLeft is looked at: a change range that starts at a group header drops the cached
        // width.
        if (model_->IsGroupIndex(topLeft)) {
            ForgetCaptionWidths();
        }
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &TChannelBar::ForgetCaptionWidths);
}

TChannelBar::~TChannelBar() = default;

QSize TChannelBar::sizeHint() const {
    // Room for an ordinary caption (a country or category name and its count) and for the
    // captions the bar holds, as far as a long caption of the bar's usual kind goes.
    constexpr int kOrdinaryCaptionLength = 18;
    constexpr int kLongestCaptionLength = 26;
    QFont headerFont = font();
    headerFont.setBold(true);
    const QFontMetrics metrics(headerFont);
    // With an average character width of 7, the text width starts at 126 and grows with the widest
    // caption up to 182. The loop stops once the cap is reached.
    int textWidth = kOrdinaryCaptionLength * metrics.averageCharWidth();
    const int widest = kLongestCaptionLength * metrics.averageCharWidth();
    for (int position = 0; position < GroupCount() && textWidth < widest; ++position) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(GroupCaption(GroupAt(position))));
    }
    // A caption wider than the cap is clipped here, so one long caption cannot widen the bar
    // beyond it.
    textWidth = std::min(textWidth, widest);
    return QSize(RowWidthForText(textWidth), QTreeView::sizeHint().height());
}

QSize TChannelBar::minimumSizeHint() const {
    // A few letters of a name, the ellipsis and a count.
    constexpr int kShortestCaptionLength = 8;
    return QSize(RowWidthForText(kShortestCaptionLength * fontMetrics().averageCharWidth()),
                 QTreeView::minimumSizeHint().height());
}

int TChannelBar::WholeCaptionsWidth() const {
    // widestCaption_ is -1 until measured and after ForgetCaptionWidths. This const method fills
    // it lazily, measuring each caption as shown (ShownCaption) in the bold header font.
    if (widestCaption_ < 0) {
        QFont headerFont = font();
        headerFont.setBold(true);
        const QFontMetrics metrics(headerFont);
        widestCaption_ = 0;
        for (int position = 0; position < GroupCount(); ++position) {
            const TChannelBarGroup group = GroupAt(position);
            widestCaption_ =
                std::max(widestCaption_,
                         metrics.horizontalAdvance(TChannelBarModel::ShownCaption(GroupCaption(group))));
        }
    }
    // With no groups this is the row width for zero text.
    return RowWidthForText(widestCaption_);
}

int TChannelBar::RowWidthForText(int textWidth) const {
    // The skin's group frame around the bar can take a pixel more than its size hint admits.
    constexpr int kFrameAllowance = 2;
    // Adds to the delegate's header width for the text: both frame sides, a vertical scroll bar's
    // width whether one shows or not, and the allowance.
    return TChannelBarDelegate::HeaderRowWidth(textWidth, true) + 2 * frameWidth() +
           verticalScrollBar()->sizeHint().width() + kFrameAllowance;
}

void TChannelBar::ForgetCaptionWidths() {
    // Listeners to GroupCaptionsChanged can then ask for sizeHint or WholeCaptionsWidth again and
    // get a fresh measure.
    widestCaption_ = -1;
    emit GroupCaptionsChanged();
}

TChannelBarGroup TChannelBar::AddGroup(const QString& caption, int image, bool expanded) {
    return model_->AddGroup(caption, image, expanded);
}

int TChannelBar::GroupCount() const {
    return model_->GroupCount();
}

TChannelBarGroup TChannelBar::GroupAt(int position) const {
    return model_->GroupAt(position);
}

int TChannelBar::GroupPosition(TChannelBarGroup group) const {
    return model_->GroupPosition(group);
}

void TChannelBar::RemoveGroupsFrom(int position) {
    model_->RemoveGroupsFrom(position);
    // The removal may take the active group with it. Its handle is cleared once the model no
    // longer knows it.
    if (!model_->IsValid(activeGroup_)) {
        activeGroup_ = {};
    }
}

QString TChannelBar::GroupCaption(TChannelBarGroup group) const {
    return model_->GroupCaption(group);
}

void TChannelBar::SetGroupCaption(TChannelBarGroup group, const QString& caption) {
    model_->SetGroupCaption(group, caption);
}

void TChannelBar::SetEntryHint(std::function<QString(const TChannel* channel)> hint) {
    model_->SetEntryHint(std::move(hint));
}

bool TChannelBar::IsGroupVisible(TChannelBarGroup group) const {
    return model_->IsGroupVisible(group);
}

void TChannelBar::SetGroupVisible(TChannelBarGroup group, bool visible) {
    // The flag is stored even if the group has no index yet. ApplyGroupStates reads it when the
    // group's row is inserted.
    model_->SetGroupVisibleFlag(group, visible);
    const QModelIndex index = model_->GroupIndex(group);
    if (index.isValid()) {
        setRowHidden(index.row(), QModelIndex(), !visible);
    }
}

bool TChannelBar::IsGroupExpanded(TChannelBarGroup group) const {
    return model_->IsGroupExpanded(group);
}

void TChannelBar::SetGroupExpanded(TChannelBarGroup group, bool expanded) {
    // As with visibility, the flag alone is kept for a group without an index, and
    // ApplyGroupStates expands it on insertion.
    model_->SetGroupExpandedFlag(group, expanded);
    const QModelIndex index = model_->GroupIndex(group);
    if (index.isValid()) {
        setExpanded(index, expanded);
    }
}

bool TChannelBar::AddEntry(TChannelBarGroup group, std::string_view caption, int image, TChannel* channel) {
    return model_->AddEntry(group, caption, image, channel);
}

bool TChannelBar::AddNamedEntry(TChannelBarGroup group, int image, TChannel& channel) {
    return model_->AddNamedEntry(group, image, channel);
}

void TChannelBar::ReserveEntries(TChannelBarGroup group, int count) {
    model_->ReserveEntries(group, count);
}

TChannelBarGroup TChannelBar::AddListGroup(const QString& caption, int image, bool expanded,
                                           TChannelBarList channels, int entryImage,
                                           TChannelBarCaption captionOf) {
    return model_->AddListGroup(caption, image, expanded, std::move(channels), entryImage, captionOf);
}

TChannelBarGroup TChannelBar::ReplaceListEntries(TChannelBarGroup group, TChannelBarList channels,
                                                 TChannelBarCaption captionOf) {
    // An unknown group returns no group and nothing is cleared.
    if (!model_->IsValid(group)) {
        return {};
    }
    // As where the group is removed and added again, also when the same channels come again:
    // nothing of it stays chosen or under the pointer, and a keyboard cursor on its header goes
    // to the group above, one on its entries goes.
    SelectEntry(group, -1);
    const QModelIndex current = currentIndex();
    if (model_->GroupOf(current) == group) {
        // A cursor on the first header (row 0) has no group above, so it is cleared.
        const QModelIndex above = model_->IsGroupIndex(current) && current.row() > 0
                                      ? model_->index(current.row() - 1, 0)
                                      : QModelIndex();
        // NoUpdate moves only the cursor and leaves the selection alone; SelectEntry has just
        // emptied this group's selection.
        selectionModel()->setCurrentIndex(above, QItemSelectionModel::NoUpdate);
    }
    if (hovered_.isValid() && model_->GroupOf(hovered_) == group) {
        hovered_ = QPersistentModelIndex();
    }
    if (activeGroup_ == group) {
        activeGroup_ = {};
    }
    const TChannelBarGroup replaced = model_->ReplaceList(group, std::move(channels), captionOf);
    // Shown anew also when no row changed.
    viewport()->update();
    return replaced;
}

int TChannelBar::EntryCount(TChannelBarGroup group) const {
    return model_->EntryCount(group);
}

TChannel* TChannelBar::EntryChannel(TChannelBarGroup group, int entry) const {
    return model_->EntryChannel(group, entry);
}

QString TChannelBar::EntryCaption(TChannelBarGroup group, int entry) const {
    return model_->EntryCaption(group, entry);
}

bool TChannelBar::RemoveEntry(TChannelBarGroup group, int entry) {
    return model_->RemoveEntry(group, entry);
}

int TChannelBar::AddImage(const QIcon& icon) {
    // The whole viewport is repainted, since any row may show an image from the list.
    const int index = images_.Add(icon);
    viewport()->update();
    return index;
}

int TChannelBar::AddImage(const QPixmap& pixmap) {
    const int index = images_.Add(pixmap);
    viewport()->update();
    return index;
}

void TChannelBar::TruncateImages(int count) {
    images_.Truncate(count);
    viewport()->update();
}

TChannelBarGroup TChannelBar::CurrentGroup() const {
    return model_->GroupOf(currentIndex());
}

TChannelBarGroup TChannelBar::ActiveGroup() const {
    // A handle to a group removed since it was stored reads as no group.
    return model_->IsValid(activeGroup_) ? activeGroup_ : TChannelBarGroup{};
}

void TChannelBar::SetActiveGroup(TChannelBarGroup group) {
    // Handles the model does not know are stored as no group, so ActiveGroup never returns a stale
    // one.
    activeGroup_ = model_->IsValid(group) ? group : TChannelBarGroup{};
}

int TChannelBar::SelectedEntry(TChannelBarGroup group) const {
    // Returns -1 if the group is unknown or has no index, or if none of its entries is selected.
    // Otherwise it returns the first selected index whose parent is the group's header;
    // SelectEntry keeps that to one.
    const QModelIndex groupIndex = model_->GroupIndex(group);
    if (!groupIndex.isValid()) {
        return -1;
    }
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (index.parent() == groupIndex) {
            return index.row();
        }
    }
    return -1;
}

bool TChannelBar::SelectEntry(TChannelBarGroup group, int entry) {
    // An entry of -1 clears the group's choice. Anything outside -1 through EntryCount-1, or an
    // unknown group, returns false and changes nothing.
    if (!model_->IsValid(group) || entry < -1 || entry >= model_->EntryCount(group)) {
        return false;
    }
    // Publish runs before indexes are looked up, as it does in GroupIndex and EntryIndex.
    Publish();
    const QModelIndex groupIndex = model_->GroupIndex(group);
    // The group's old entries are collected first and deselected in one call. Selected entries of
    // other groups are left alone.
    QItemSelection previous;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (index.parent() == groupIndex) {
            previous.select(index, index);
        }
    }
    selectionModel()->select(previous, QItemSelectionModel::Deselect);
    if (entry >= 0) {
        selectionModel()->select(model_->EntryIndex(group, entry), QItemSelectionModel::Select);
    }
    return true;
}

bool TChannelBar::ActivateEntry(TChannelBarGroup group, int entry) {
    if (!model_->IsValid(group) || entry < 0 || entry >= model_->EntryCount(group)) {
        return false;
    }
    // The group is expanded first so the entry has a row to make current and scroll to. Then
    // Activate runs as a click would: it selects the entry, makes the group active and emits
    // EntryClicked.
    SetGroupExpanded(group, true);
    const QModelIndex index = EntryIndex(group, entry);
    setCurrentIndex(index);
    scrollTo(index);
    Activate(index);
    return true;
}

TChannelBarHit TChannelBar::HitTest(const QPoint& viewportPosition) const {
    const QModelIndex index = indexAt(viewportPosition);
    // A point in a margin or gap gives no group. A header gives its group but leaves entry and
    // channel at their defaults.
    TChannelBarHit hit;
    hit.group = model_->GroupOf(index);
    if (model_->IsEntryIndex(index)) {
        hit.entry = index.row();
        hit.channel = model_->EntryChannel(hit.group, hit.entry);
    }
    return hit;
}

QModelIndex TChannelBar::GroupIndex(TChannelBarGroup group) {
    Publish();
    return model_->GroupIndex(group);
}

QModelIndex TChannelBar::EntryIndex(TChannelBarGroup group, int entry) {
    Publish();
    return model_->EntryIndex(group, entry);
}

void TChannelBar::Publish() {
    model_->Publish();
}

QModelIndex TChannelBar::indexAt(const QPoint& point) const {
    // As an override, this also decides which row Qt's own press, click and hover handling finds,
    // so margins and gaps ignore the mouse.
    const QModelIndex index = QTreeView::indexAt(point);
    if (!index.isValid()) {
        return index;
    }
    // The margins beside the panels and the gap above each header belong to no row.
    if (point.x() < TChannelBarDelegate::kSideMargin ||
        point.x() >= viewport()->width() - TChannelBarDelegate::kSideMargin) {
        return QModelIndex();
    }
    if (model_->IsGroupIndex(index) && point.y() < visualRect(index).top() + TChannelBarDelegate::kGroupGap) {
        return QModelIndex();
    }
    return index;
}

// Empty, so Ctrl+A or any other select-all request cannot select every row.
void TChannelBar::selectAll() {}

void TChannelBar::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The row is rebuilt from this view's own selection, cursor, hover and expansion rather than
    // the state QTreeView passed in, and it is widened to the viewport's full width before the
    // delegate paints it.
    QStyleOptionViewItem row = option;
    row.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    row.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver |
                   QStyle::State_Open | QStyle::State_Children);
    if (selectionModel()->isSelected(index)) {
        row.state |= QStyle::State_Selected;
    }
    if (index == currentIndex() && hasFocus()) {
        row.state |= QStyle::State_HasFocus;
    }
    if (index == hovered_) {
        row.state |= QStyle::State_MouseOver;
    }
    if (isExpanded(index)) {
        row.state |= QStyle::State_Open;
    }
    if (model_->hasChildren(index)) {
        row.state |= QStyle::State_Children;
    }
    // With the entries after it hidden, an entry closes its group's panel.
    row.viewItemPosition = QStyleOptionViewItem::Invalid;
    if (hideMarked_ && model_->IsEntryIndex(index)) {
        const int rows = model_->rowCount(index.parent());
        int next = index.row() + 1;
        while (next < rows && isRowHidden(next, index.parent())) {
            ++next;
        }
        if (next == rows) {
            row.viewItemPosition = QStyleOptionViewItem::End;
        }
    }
    delegate_->paint(painter, row, index);
}

// No branch indicators are drawn; drawRow passes State_Open and State_Children to the delegate
// instead.
void TChannelBar::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

QItemSelectionModel::SelectionFlags TChannelBar::selectionCommand(const QModelIndex&, const QEvent*) const {
    // Clicks and keys never change the selection themselves; only SelectEntry does.
    return QItemSelectionModel::NoUpdate;
}

void TChannelBar::keyPressEvent(QKeyEvent* event) {
    // Home, End, Left and Right pressed without modifiers move by group and never reach QTreeView.
    if (event->modifiers() == Qt::NoModifier && MoveByGroupKey(event->key())) {
        event->accept();
        return;
    }
    // A space while a caption is being typed belongs to it, as in "united st".
    if (event->key() == Qt::Key_Space && lastTyped_.isValid() &&
        lastTyped_.elapsed() < QApplication::keyboardInputInterval()) {
        lastTyped_.start();
        keyboardSearch(QStringLiteral(" "));
        event->accept();
        return;
    }
    // Records when a printable non-space character is typed with at most Shift or keypad held, so
    // a following space can join the search.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !event->text().at(0).isSpace() &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        lastTyped_.start();
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With a modifier held, these keys fall through to QTreeView.
        if (currentIndex().isValid() && event->modifiers() == Qt::NoModifier) {
            Activate(currentIndex());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

bool TChannelBar::MoveByGroupKey(int key) {
    const QModelIndex current = currentIndex();
    // From an entry, the keys act on its group's header.
    const QModelIndex header = model_->IsEntryIndex(current) ? current.parent() : current;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The first or last group the user can see; entries of an open last group are not the end.
        const int count = model_->rowCount();
        const int step = key == Qt::Key_Home ? 1 : -1;
        // Hidden groups are skipped. If every group is hidden, the cursor stays where it is and
        // the key is still taken.
        for (int row = key == Qt::Key_Home ? 0 : count - 1; row >= 0 && row < count; row += step) {
            if (!isRowHidden(row, QModelIndex())) {
                setCurrentIndex(model_->index(row, 0));
                scrollTo(currentIndex());
                break;
            }
        }
        return true;
    }
    case Qt::Key_Left:
        // Left collapses the group and also moves the cursor from an entry up to its header, since
        // the entry's row is no longer shown.
        if (header.isValid()) {
            setExpanded(header, false);
            setCurrentIndex(header);
            scrollTo(header);
        }
        return true;
    case Qt::Key_Right:
        // Right expands the group but leaves the cursor where it is. Both keys are taken even with
        // no current row.
        if (header.isValid()) {
            setExpanded(header, true);
        }
        return true;
    default:
        return false;
    }
}

void TChannelBar::mousePressEvent(QMouseEvent* event) {
    // Any press drops a pending drag. A left press on an entry remembers that entry and the press
    // point.
    dragCandidate_ = QPersistentModelIndex();
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (model_->IsEntryIndex(index)) {
            dragCandidate_ = index;
            dragStart_ = event->position().toPoint();
        }
    }
    QTreeView::mousePressEvent(event);
}

void TChannelBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    SetHovered(indexAt(position));
    // The drag starts once the pointer, with the left button held, has moved at least
    // startDragDistance from the press point, measured as Manhattan length. QTreeView's own move
    // handling is then skipped for this event.
    if (dragCandidate_.isValid() && event->buttons().testFlag(Qt::LeftButton) &&
        (position - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex index = dragCandidate_;
        dragCandidate_ = QPersistentModelIndex();
        StartEntryDrag(index);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void TChannelBar::mouseReleaseEvent(QMouseEvent* event) {
    // Release ends any pending drag, so a later move cannot start one without a new press.
    dragCandidate_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

bool TChannelBar::viewportEvent(QEvent* event) {
    // When the pointer leaves the viewport, the hover highlight and the pointing cursor are
    // cleared.
    if (event->type() == QEvent::Leave) {
        SetHovered(QModelIndex());
    }
    return QTreeView::viewportEvent(event);
}

void TChannelBar::contextMenuEvent(QContextMenuEvent* event) {
    QPoint position = event->pos();
    // Keyboard and other non-mouse requests place the menu at the centre of the current row. The
    // event is taken even if no handler shows a menu.
    if (event->reason() != QContextMenuEvent::Mouse && currentIndex().isValid()) {
        position = visualRect(currentIndex()).center();
    }
    emit ContextMenuRequested(position, viewport()->mapToGlobal(position));
    event->accept();
}

void TChannelBar::dragEnterEvent(QDragEnterEvent* event) {
    // Drops from anywhere are refused at every stage.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void TChannelBar::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void TChannelBar::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

// Empty, so no outside model can replace model_.
void TChannelBar::setModel(QAbstractItemModel*) {}

void TChannelBar::Activate(const QModelIndex& index) {
    // A header toggles its expansion. An invalid index, such as a margin, does nothing.
    if (model_->IsGroupIndex(index)) {
        setExpanded(index, !isExpanded(index));
        return;
    }
    if (!model_->IsEntryIndex(index)) {
        return;
    }
    const TChannelBarGroup group = model_->GroupOf(index);
    const int entry = index.row();
    SelectEntry(group, entry);
    activeGroup_ = group;
    emit EntryClicked(model_->EntryChannel(group, entry));
}

void TChannelBar::SetEntryLogo(std::function<QPixmap(const TChannel* channel)> logo) {
    // An empty function removes the lookup. A given one is wrapped in a lookup over indexes that
    // returns an empty pixmap for headers.
    if (!logo) {
        delegate_->SetLogoLookup(nullptr);
    } else {
        delegate_->SetLogoLookup([this, logo = std::move(logo)](const QModelIndex& index) {
            const TChannel* channel = ChannelAt(index);
            return channel != nullptr ? logo(channel) : QPixmap();
        });
    }
    viewport()->update();
}

TChannel* TChannelBar::ChannelAt(const QModelIndex& index) const {
    if (!model_->IsEntryIndex(index)) {
        return nullptr;
    }
    return model_->EntryChannel(model_->GroupOf(index), index.row());
}

void TChannelBar::SetMarkLookup(std::function<QString(const TChannel* channel)> lookup) {
    model_->SetMarkLookup(std::move(lookup));
    // With new marks, rows may need hiding or showing, so they are applied again.
    MarksChanged();
}

void TChannelBar::MarksChanged() {
    // With hiding off, a change of marks only repaints.
    if (hideMarked_) {
        for (int position = 0; position < model_->GroupCount(); ++position) {
            const QModelIndex header = model_->GroupIndex(model_->GroupAt(position));
            if (header.isValid()) {
                ApplyEntryMarks(header, 0, model_->rowCount(header) - 1);
            }
        }
    }
    viewport()->update();
}

void TChannelBar::SetHideMarked(bool hide) {
    if (hide == hideMarked_) {
        return;
    }
    hideMarked_ = hide;
    // Turning hiding off also goes through ApplyEntryMarks, which then shows every row.
    for (int position = 0; position < model_->GroupCount(); ++position) {
        const QModelIndex header = model_->GroupIndex(model_->GroupAt(position));
        if (header.isValid()) {
            ApplyEntryMarks(header, 0, model_->rowCount(header) - 1);
        }
    }
    viewport()->update();
}

void TChannelBar::ApplyEntryMarks(const QModelIndex& header, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const bool hide = hideMarked_ && !model_->EntryMark(model_->index(row, 0, header)).isEmpty();
        // setRowHidden is called only for rows whose state changes.
        if (isRowHidden(row, header) != hide) {
            setRowHidden(row, header, hide);
        }
    }
}

QString TChannelBar::EntryMark(TChannelBarGroup group, int entry) {
    return model_->EntryMark(EntryIndex(group, entry));
}

bool TChannelBar::IsEntryHidden(TChannelBarGroup group, int entry) {
    const QModelIndex index = EntryIndex(group, entry);
    // False for an unknown group or entry.
    return index.isValid() && isRowHidden(index.row(), index.parent());
}

void TChannelBar::ApplyGroupStates(int first, int last) {
    for (int position = first; position <= last; ++position) {
        const TChannelBarGroup group = model_->GroupAt(position);
        // This only hides and expands. A visible group's row, or a collapsed group, is left as it
        // is.
        if (!model_->IsGroupVisible(group)) {
            setRowHidden(position, QModelIndex(), true);
        }
        if (model_->IsGroupExpanded(group)) {
            expand(model_->GroupIndex(group));
        }
    }
}

void TChannelBar::SetHovered(const QModelIndex& index) {
    // An unchanged index returns early, so repeated moves over one row cost nothing.
    if (index == hovered_) {
        return;
    }
    // Repaints the full-width strip of a row, matching the width drawRow paints.
    const auto updateRow = [this](const QModelIndex& row) {
        if (row.isValid()) {
            const QRect rect = visualRect(row);
            viewport()->update(QRect(0, rect.top(), viewport()->width(), rect.height()));
        }
    };
    updateRow(hovered_);
    hovered_ = index;
    updateRow(hovered_);
    if (index.isValid()) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TChannelBar::StartEntryDrag(const QModelIndex& index) {
    QMimeData* mime = model_->mimeData({index});
    if (mime == nullptr) {
        return;
    }
    // The drag carries only this one entry's mime data, with its icon at the delegate's image
    // size. exec blocks until the drag ends and offers only a copy.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        drag->setPixmap(icon.pixmap(QSize(TChannelBarDelegate::kImageSize, TChannelBarDelegate::kImageSize),
                                    devicePixelRatioF()));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// Each use defines a getter that reads one field of the delegate's colour set, and a setter that
// writes it and repaints. Colors() must return a reference for the setter to take effect.
#define VISTREL_CHANNEL_BAR_COLOR(getter, setter, member)                                                    \
    QColor TChannelBar::getter() const {                                                                     \
        return delegate_->Colors().member;                                                                   \
    }                                                                                                        \
    void TChannelBar::setter(const QColor& color) {                                                          \
        delegate_->Colors().member = color;                                                                  \
        viewport()->update();                                                                                \
    }

VISTREL_CHANNEL_BAR_COLOR(headerTopColor, setHeaderTopColor, headerTop)
VISTREL_CHANNEL_BAR_COLOR(headerBottomColor, setHeaderBottomColor, headerBottom)
VISTREL_CHANNEL_BAR_COLOR(headerTextColor, setHeaderTextColor, headerText)
VISTREL_CHANNEL_BAR_COLOR(specialTopColor, setSpecialTopColor, specialTop)
VISTREL_CHANNEL_BAR_COLOR(specialBottomColor, setSpecialBottomColor, specialBottom)
VISTREL_CHANNEL_BAR_COLOR(specialTextColor, setSpecialTextColor, specialText)
VISTREL_CHANNEL_BAR_COLOR(frameColor, setFrameColor, frame)
VISTREL_CHANNEL_BAR_COLOR(bodyColor, setBodyColor, body)
VISTREL_CHANNEL_BAR_COLOR(entryTextColor, setEntryTextColor, entryText)
VISTREL_CHANNEL_BAR_COLOR(hoverTextColor, setHoverTextColor, hoverText)
VISTREL_CHANNEL_BAR_COLOR(selectionColor, setSelectionColor, selection)
VISTREL_CHANNEL_BAR_COLOR(selectionFrameColor, setSelectionFrameColor, selectionFrame)
VISTREL_CHANNEL_BAR_COLOR(focusFrameColor, setFocusFrameColor, focusFrame)

#undef VISTREL_CHANNEL_BAR_COLOR

} // namespace vistrel
