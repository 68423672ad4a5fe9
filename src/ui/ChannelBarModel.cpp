/*
 * Keeps the bar's groups and entries and shows them to views as a two-level tree: top-level rows
 * are group headers, whose indexes carry a null pointer, and the children are entries, whose
 * indexes carry their TGroup. Additions are stored at once, but views see only a published prefix:
 * publishedGroups_ and each group's published count. SchedulePublish queues a PublishUpTo for the
 * next turn of the event loop, which publishes every group and all plain entries but only
 * kFirstListRows of a list group, then posts a low-priority event to publish the rest. A handle
 * pairs a position with a serial, and Find rejects a handle whose serial no longer matches. An
 * entry either stores its caption in its group's UTF-8 buffer by offset and length, reads its
 * channel's name when shown, or comes from a shared channel list captioned through captionOf.
 */
#include "ui/ChannelBarModel.h"

#include "ui/ChannelBarVectorState.h"
#include "ui/ImageLists.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMimeData>

#include <algorithm>
#include <limits>

namespace vistrel {

namespace {
// Registered only once, on first use; the static keeps the same type, so customEvent can recognise
// the events PublishUpTo posts.
QEvent::Type PublishRestEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
} // namespace

TChannelBarModel::TChannelBarModel(const TImageList& images, QObject* parent)
    : QAbstractItemModel(parent), images_(images) {}

TChannelBarModel::~TChannelBarModel() = default;

TChannelBarGroup TChannelBarModel::AddGroup(const QString& caption, int image, bool expanded) {
    // A group's entries follow; they are appended fastest with the vector registers in a clean state.
    ClearUpperVectorState();
    // The new group goes at the end with the next serial, so a handle to an earlier group that
    // stood at this position never matches it.
    auto group = std::make_unique<TGroup>();
    group->position = GroupCount();
    group->serial = nextSerial_++;
    group->caption = caption;
    group->image = image;
    group->expanded = expanded;
    const TChannelBarGroup handle{group->position, group->serial};
    groups_.push_back(std::move(group));
    // The group stays invisible to views until the queued publish runs or Publish() is called.
    SchedulePublish();
    return handle;
}

TChannelBarGroup TChannelBarModel::AddListGroup(const QString& caption, int image, bool expanded,
                                                TChannelBarList channels, int entryImage,
                                                TChannelBarCaption captionOf) {
    const TChannelBarGroup handle = AddGroup(caption, image, expanded);
    TGroup& group = *groups_.back();
    // A null list becomes an empty one, because a non-null list is what marks a list group;
    // EntriesGroup refuses such groups, so nothing can be added to them.
    group.list = channels ? std::move(channels) : std::make_shared<const std::vector<TChannel*>>();
    group.captionOf = captionOf;
    group.listImage = entryImage;
    return handle;
}

TChannelBarGroup TChannelBarModel::ReplaceList(TChannelBarGroup handle, TChannelBarList channels,
                                               TChannelBarCaption captionOf) {
    TGroup* group = Find(handle);
    if (group == nullptr || !group->list) {
        return {};
    }
    if (!channels) {
        channels = std::make_shared<const std::vector<TChannel*>>();
    }
    // The serial changes before anything else, so the handle passed in is stale from here on
    // whatever path is taken.
    group->serial = nextSerial_++;
    const TChannelBarGroup replaced{group->position, group->serial};
    // New captions for the same rows: only the published rows need repainting.
    if (captionOf != group->captionOf) {
        group->captionOf = captionOf;
        if (group->published > 0) {
            const QModelIndex header = createIndex(group->position, 0, nullptr);
            emit dataChanged(index(0, 0, header), index(group->published - 1, 0, header));
        }
    }
    // The same pointer or equal contents leaves every row as it is; the new pointer is still kept,
    // so the group holds the list it was given.
    if (channels == group->list || *channels == *group->list) {
        group->list = std::move(channels);
        return replaced;
    }
    // The views forget every row at once and take the new ones in one step: for a tree view any
    // removal means laying out the whole bar again, so removing only the rows gone would not pay.
    if (group->published > 0) {
        // The list is swapped between begin and end, and published is already 0 when endRemoveRows
        // runs, so views that query the model on that signal see an empty group.
        beginRemoveRows(createIndex(group->position, 0, nullptr), 0, group->published - 1);
        group->published = 0;
        group->list = std::move(channels);
        endRemoveRows();
    } else {
        group->list = std::move(channels);
    }
    // The new rows start unpublished, so the queued publish shows the first kFirstListRows and the
    // low-priority event shows the rest.
    if (!group->list->empty()) {
        SchedulePublish();
    }
    return replaced;
}

TChannelBarModel::TGroup* TChannelBarModel::EntriesGroup(TChannelBarGroup handle) const {
    TGroup* group = Find(handle);
    // List groups take no added entries, and a group already at the int maximum takes no more,
    // because row counts are ints.
    if (group == nullptr || group->list ||
        group->entries.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    return group;
}

bool TChannelBarModel::AddEntry(TChannelBarGroup handle, std::string_view caption, int image,
                                TChannel* channel) {
    TGroup* group = EntriesGroup(handle);
    // A caption whose end an offset cannot reach, or as long as the mark of a channel's name.
    constexpr size_t kLimit = kChannelName - 1;
    // The limit is on the group's whole buffer, not on one caption: once the captions added so far
    // plus this one would pass it, every later AddEntry on the group fails as well.
    if (group == nullptr || group->captionText.size() + caption.size() > kLimit) {
        return false;
    }
    // The offset is the buffer's size before the append, so each caption lies right after the
    // previous one.
    const auto offset = static_cast<std::uint32_t>(group->captionText.size());
    group->captionText.append(caption);
    group->entries.push_back(TEntry{channel, offset, static_cast<std::uint32_t>(caption.size()),
                                    static_cast<std::int32_t>(image)});
    SchedulePublish();
    return true;
}

bool TChannelBarModel::AddNamedEntry(TChannelBarGroup handle, int image, TChannel& channel) {
    TGroup* group = EntriesGroup(handle);
    if (group == nullptr) {
        return false;
    }
    // A caption length of kChannelName marks a named entry: TextOf reads the channel's Name() each
    // time instead of the buffer, which is why the channel must outlive the entry.
    group->entries.push_back(TEntry{&channel, 0, kChannelName, static_cast<std::int32_t>(image)});
    SchedulePublish();
    return true;
}

void TChannelBarModel::ReserveEntries(TChannelBarGroup handle, int count) {
    TGroup* group = EntriesGroup(handle);
    if (group == nullptr || count <= 0) {
        return;
    }
    // The reservation is on top of the entries already held, whether published or not.
    group->entries.reserve(group->entries.size() + static_cast<size_t>(count));
}

void TChannelBarModel::RemoveGroupsFrom(int position) {
    // A negative position is treated as 0 and removes every group.
    const int first = std::max(position, 0);
    if (first >= GroupCount()) {
        return;
    }
    // One removal covers every published group from first on; unpublished groups after them are
    // simply dropped, since views never saw them. The groups are destroyed between begin and end,
    // after views have been told.
    if (first < publishedGroups_) {
        beginRemoveRows(QModelIndex(), first, publishedGroups_ - 1);
        groups_.resize(static_cast<size_t>(first));
        publishedGroups_ = first;
        endRemoveRows();
    } else {
        groups_.resize(static_cast<size_t>(first));
    }
}

bool TChannelBarModel::RemoveEntry(TChannelBarGroup handle, int entry) {
    TGroup* group = Find(handle);
    // Size counts unpublished entries too, so an entry that is not yet shown can be removed.
    if (group == nullptr || entry < 0 || entry >= Size(*group)) {
        return false;
    }
    const auto erase = [&] {
        if (group->list) {
            // The list is shared with whoever found it: the group goes on with a copy of its own.
            auto copy = std::make_shared<std::vector<TChannel*>>(*group->list);
            copy->erase(copy->begin() + entry);
            group->list = std::move(copy);
        } else {
            group->entries.erase(group->entries.begin() + entry);
        }
    };
    // Only a published row has to be reported. published drops inside the removal, so rowCount
    // agrees with the views when endRemoveRows runs.
    if (entry < group->published) {
        beginRemoveRows(createIndex(group->position, 0, nullptr), entry, entry);
        erase();
        --group->published;
        endRemoveRows();
    } else {
        erase();
    }
    // Erasing an entry leaves its caption bytes in captionText so the other entries' offsets stay
    // valid; the buffer is only emptied once no entries remain.
    if (group->entries.empty()) {
        group->captionText.clear();
    }
    return true;
}

TChannelBarGroup TChannelBarModel::GroupAt(int position) const {
    // Unpublished groups get a handle too; it only stays null for a position outside the groups.
    if (position < 0 || position >= GroupCount()) {
        return {};
    }
    const TGroup& group = *groups_[static_cast<size_t>(position)];
    return {group.position, group.serial};
}

int TChannelBarModel::GroupPosition(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    return group == nullptr ? -1 : group->position;
}

QString TChannelBarModel::GroupCaption(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    return group == nullptr ? QString() : group->caption;
}

void TChannelBarModel::SetGroupCaption(TChannelBarGroup handle, const QString& caption) {
    TGroup* group = Find(handle);
    if (group == nullptr) {
        return;
    }
    group->caption = caption;
    // An unpublished group needs no signal: views read the new caption when it is published.
    if (group->position < publishedGroups_) {
        const QModelIndex index = createIndex(group->position, 0, nullptr);
        emit dataChanged(index, index);
        // The entries' hints name their group.
        if (group->published > 0) {
            // An entry's tooltip and accessible description include its group's caption, so those
            // roles change too.
            emit dataChanged(this->index(0, 0, index), this->index(group->published - 1, 0, index),
                             {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
        }
    }
}

int TChannelBarModel::GroupImage(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    return group == nullptr ? kNoImage : group->image;
}

bool TChannelBarModel::IsGroupVisible(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    return group != nullptr && group->visible;
}

void TChannelBarModel::SetGroupVisibleFlag(TChannelBarGroup handle, bool visible) {
    // Only the flag is stored here; no signal is sent.
    if (TGroup* group = Find(handle)) {
        group->visible = visible;
    }
}

bool TChannelBarModel::IsGroupExpanded(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    return group != nullptr && group->expanded;
}

void TChannelBarModel::SetGroupExpandedFlag(TChannelBarGroup handle, bool expanded) {
    if (TGroup* group = Find(handle)) {
        group->expanded = expanded;
    }
}

int TChannelBarModel::EntryCount(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    // -1 for a stale handle; the count includes entries not yet published.
    return group == nullptr ? -1 : Size(*group);
}

TChannel* TChannelBarModel::EntryChannel(TChannelBarGroup handle, int entry) const {
    const TGroup* group = Find(handle);
    if (group == nullptr || entry < 0 || entry >= Size(*group)) {
        return nullptr;
    }
    return ChannelOf(*group, entry);
}

QString TChannelBarModel::EntryCaption(TChannelBarGroup handle, int entry) const {
    const TGroup* group = Find(handle);
    if (group == nullptr || entry < 0 || entry >= Size(*group)) {
        return QString();
    }
    return TextOf(*group, entry);
}

QModelIndex TChannelBarModel::GroupIndex(TChannelBarGroup handle) const {
    const TGroup* group = Find(handle);
    // Null until the group has been published, because views know no row for it before then.
    if (group == nullptr || group->position >= publishedGroups_) {
        return QModelIndex();
    }
    return createIndex(group->position, 0, nullptr);
}

QModelIndex TChannelBarModel::EntryIndex(TChannelBarGroup handle, int entry) const {
    const TGroup* group = Find(handle);
    if (group == nullptr || group->position >= publishedGroups_ || entry < 0 || entry >= group->published) {
        return QModelIndex();
    }
    // The entry's index carries its group's pointer; the const_cast is only there because
    // createIndex takes a non-const pointer.
    return createIndex(entry, 0, const_cast<TGroup*>(group));
}

TChannelBarGroup TChannelBarModel::GroupOf(const QModelIndex& index) const {
    if (IsGroupIndex(index)) {
        return GroupAt(index.row());
    }
    if (IsEntryIndex(index)) {
        const auto* group = static_cast<const TGroup*>(index.internalPointer());
        return {group->position, group->serial};
    }
    return {};
}

bool TChannelBarModel::IsGroupIndex(const QModelIndex& index) const {
    // A header index has a null pointer and a row within the published groups.
    return index.isValid() && index.model() == this && index.internalPointer() == nullptr &&
           index.row() < publishedGroups_;
}

bool TChannelBarModel::IsEntryIndex(const QModelIndex& index) const {
    // Any non-null pointer counts as an entry here; EntryGroup also checks the row against the
    // group's published count.
    return index.isValid() && index.model() == this && index.internalPointer() != nullptr;
}

// Walks every group, so its cost grows with the number of groups.
bool TChannelBarModel::HasUnpublished() const {
    if (publishedGroups_ < GroupCount()) {
        return true;
    }
    for (const auto& group : groups_) {
        if (group->published < Size(*group)) {
            return true;
        }
    }
    return false;
}

void TChannelBarModel::Publish() {
    // The int maximum lifts the cap on list groups, so everything stored is shown.
    PublishUpTo(std::numeric_limits<int>::max());
}

void TChannelBarModel::PublishUpTo(int listRows) {
    // Cleared first, so a call already queued by SchedulePublish finds it false and does nothing.
    publishScheduled_ = false;
    const auto limitOf = [listRows](const TGroup& group) {
        const int total = Size(group);
        // Plain groups show every entry. A list group grows to at least listRows and never falls
        // below what is already shown. Example: 5000 channels, 0 published and listRows 200 gives
        // 200; Publish() passes the int maximum and gives all 5000.
        return group.list ? std::min(total, std::max(group.published, listRows)) : total;
    };
    // Groups already known to views each get one insertion covering only their new rows.
    for (int position = 0; position < publishedGroups_; ++position) {
        TGroup& group = *groups_[static_cast<size_t>(position)];
        const int shown = limitOf(group);
        if (group.published < shown) {
            beginInsertRows(createIndex(position, 0, nullptr), group.published, shown - 1);
            group.published = shown;
            endInsertRows();
        }
    }
    const int total = GroupCount();
    if (publishedGroups_ < total) {
        // New groups come in with one insertion, and their entries are counted as published within
        // it, so views see them with their children at once and without an insertion per group.
        beginInsertRows(QModelIndex(), publishedGroups_, total - 1);
        for (int position = publishedGroups_; position < total; ++position) {
            TGroup& group = *groups_[static_cast<size_t>(position)];
            group.published = limitOf(group);
        }
        publishedGroups_ = total;
        endInsertRows();
    }
    if (!restScheduled_ && HasUnpublished()) {
        // Behind the views' painting, which is asked for at low priority too.
        restScheduled_ = true;
        // restScheduled_ keeps at most one of these events waiting.
        QCoreApplication::postEvent(this, new QEvent(PublishRestEvent()), Qt::LowEventPriority);
    }
}

void TChannelBarModel::customEvent(QEvent* event) {
    if (event->type() != PublishRestEvent()) {
        QAbstractItemModel::customEvent(event);
        return;
    }
    // Cleared before publishing, so a later publish that still leaves rows unpublished can post
    // the event again.
    restScheduled_ = false;
    Publish();
}

QString TChannelBarModel::ShownCaption(QString caption) {
    // Takes the caption by value, so the stored caption keeps its "&&".
    return caption.replace(QLatin1String("&&"), QLatin1String("&"));
}

QModelIndex TChannelBarModel::index(int row, int column, const QModelIndex& parent) const {
    // The model has only column 0.
    if (row < 0 || column != 0) {
        return QModelIndex();
    }
    if (!parent.isValid()) {
        return row < publishedGroups_ ? createIndex(row, 0, nullptr) : QModelIndex();
    }
    // Entries exist only under a published header of this model.
    if (parent.internalPointer() != nullptr || parent.column() != 0 || parent.model() != this ||
        parent.row() >= publishedGroups_) {
        return QModelIndex();
    }
    TGroup* group = groups_[static_cast<size_t>(parent.row())].get();
    return row < group->published ? createIndex(row, 0, group) : QModelIndex();
}

QModelIndex TChannelBarModel::parent(const QModelIndex& child) const {
    if (!IsEntryIndex(child)) {
        return QModelIndex();
    }
    const auto* group = static_cast<const TGroup*>(child.internalPointer());
    // The header's index is rebuilt from the group's position, which is the group's row.
    return createIndex(group->position, 0, nullptr);
}

int TChannelBarModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return publishedGroups_;
    }
    if (IsGroupIndex(parent) && parent.column() == 0) {
        return groups_[static_cast<size_t>(parent.row())]->published;
    }
    return 0;
}

int TChannelBarModel::columnCount(const QModelIndex& parent) const {
    // Entries have no children, so they report no columns.
    return IsEntryIndex(parent) ? 0 : 1;
}

bool TChannelBarModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QString TChannelBarModel::EntryMark(const QModelIndex& index) const {
    const TGroup* group = EntryGroup(index);
    return group != nullptr && markLookup_ ? markLookup_(ChannelOf(*group, index.row())) : QString();
}

QVariant TChannelBarModel::data(const QModelIndex& index, int role) const {
    if (const TGroup* group = GroupAtRow(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return ShownCaption(group->caption);
        case Qt::DecorationRole:
            return group->image >= 0 && group->image < images_.Count() ? QVariant(images_.Icon(group->image))
                                                                       : QVariant();
        case KindRole:
            return GroupKind;
        case ImageRole:
            return group->image;
        case SpecialGroupRole:
            // Only the first group is special, so the header at position 0 is painted differently.
            return group->position == 0;
        default:
            return QVariant();
        }
    }
    const TGroup* group = EntryGroup(index);
    if (group == nullptr) {
        return QVariant();
    }
    const int entry = index.row();
    switch (role) {
    // A channel's name is shown as it is: only group captions stand "&&" for "&".
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return TextOf(*group, entry);
    case Qt::ToolTipRole: {
        const TChannel* channel = ChannelOf(*group, entry);
        // Lines in order: entry caption, group caption, then the mark and the hint, each added
        // only when not empty.
        QString tip = TextOf(*group, entry) + QLatin1Char('\n') + ShownCaption(group->caption);
        if (const QString mark = markLookup_ ? markLookup_(channel) : QString(); !mark.isEmpty()) {
            tip += QLatin1Char('\n') + mark;
        }
        if (entryHint_) {
            if (const QString hint = entryHint_(channel); !hint.isEmpty()) {
                tip += QLatin1Char('\n') + hint;
            }
        }
        return tip;
    }
    case MarkedRole:
        // The lookup runs on every read, so a change it reports shows at the next repaint.
        return markLookup_ && !markLookup_(ChannelOf(*group, entry)).isEmpty();
    case Qt::AccessibleDescriptionRole:
        return ShownCaption(group->caption);
    case Qt::DecorationRole: {
        const int image = ImageOf(*group, entry);
        return image >= 0 && image < images_.Count() ? QVariant(images_.Icon(image)) : QVariant();
    }
    case KindRole:
        return EntryKind;
    case ImageRole:
        return ImageOf(*group, entry);
    case LastEntryRole:
        // Compared with published rather than the total, so the row that closes the panel moves
        // down as more rows are published.
        return index.row() == group->published - 1;
    default:
        return QVariant();
    }
}

// Asked twice for every row each time the tree view lays the bar out, which it does for all rows
// of every group that is open: the tests are done in place.
Qt::ItemFlags TChannelBarModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return Qt::NoItemFlags;
    }
    const auto* group = static_cast<const TGroup*>(index.internalPointer());
    if (group == nullptr) {
        // Headers are enabled but cannot be selected or dragged.
        return index.row() < publishedGroups_ ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    return index.row() < group->published
               ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren
               : Qt::NoItemFlags;
}

QStringList TChannelBarModel::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

// Only entry indexes count; their captions are joined one per line. When none remains the result
// is null.
QMimeData* TChannelBarModel::mimeData(const QModelIndexList& indexes) const {
    QStringList captions;
    for (const QModelIndex& index : indexes) {
        if (EntryGroup(index) != nullptr) {
            captions.append(data(index, Qt::DisplayRole).toString());
        }
    }
    if (captions.isEmpty()) {
        return nullptr;
    }
    auto* mime = new QMimeData;
    mime->setText(captions.join(QLatin1Char('\n')));
    return mime;
}

Qt::DropActions TChannelBarModel::supportedDragActions() const {
    return Qt::CopyAction;
}

// Entries may be dragged out, but nothing is ever dropped into the bar: its content is the
// directory's, rebuilt by every fill.
Qt::DropActions TChannelBarModel::supportedDropActions() const {
    return Qt::IgnoreAction;
}

bool TChannelBarModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const {
    return false;
}

bool TChannelBarModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) {
    return false;
}

TChannelBarModel::TGroup* TChannelBarModel::Find(TChannelBarGroup handle) const {
    // Out of range means the group was removed; a wrong serial means it was replaced or removed
    // and another group now holds the position.
    if (handle.position < 0 || handle.position >= GroupCount()) {
        return nullptr;
    }
    TGroup* group = groups_[static_cast<size_t>(handle.position)].get();
    return group->serial == handle.serial ? group : nullptr;
}

const TChannelBarModel::TGroup* TChannelBarModel::GroupAtRow(const QModelIndex& index) const {
    return IsGroupIndex(index) ? groups_[static_cast<size_t>(index.row())].get() : nullptr;
}

const TChannelBarModel::TGroup* TChannelBarModel::EntryGroup(const QModelIndex& index) const {
    if (!IsEntryIndex(index)) {
        return nullptr;
    }
    const auto* group = static_cast<const TGroup*>(index.internalPointer());
    // A row past the published count is not a valid entry yet, whatever its pointer.
    return index.row() < group->published ? group : nullptr;
}

int TChannelBarModel::Size(const TGroup& group) {
    // List groups count their list, and other groups their stored entries.
    return static_cast<int>(group.list ? group.list->size() : group.entries.size());
}

TChannel* TChannelBarModel::ChannelOf(const TGroup& group, int entry) {
    const auto row = static_cast<size_t>(entry);
    return group.list ? (*group.list)[row] : group.entries[row].channel;
}

int TChannelBarModel::ImageOf(const TGroup& group, int entry) {
    return group.list ? group.listImage : group.entries[static_cast<size_t>(entry)].image;
}

QString TChannelBarModel::TextOf(const TGroup& group, int entry) {
    if (group.list) {
        const TChannel* channel = (*group.list)[static_cast<size_t>(entry)];
        // A list entry without a channel or without a caption function shows an empty caption.
        if (channel == nullptr || group.captionOf == nullptr) {
            return QString();
        }
        const std::string_view caption = group.captionOf(*channel);
        return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    }
    const TEntry& item = group.entries[static_cast<size_t>(entry)];
    // The kChannelName length is the named-entry mark AddNamedEntry sets.
    if (item.captionLength == kChannelName) {
        const std::string_view name = item.channel->Name();
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return QString::fromUtf8(group.captionText.data() + item.captionOffset,
                             static_cast<qsizetype>(item.captionLength));
}

void TChannelBarModel::SchedulePublish() {
    // Any number of additions before the event loop turns leads to one queued publish.
    if (publishScheduled_) {
        return;
    }
    publishScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Publish() clears the flag, so a publish done in between turns this queued call into
            // a no-op.
            if (publishScheduled_) {
                PublishUpTo(kFirstListRows);
            }
        },
        Qt::QueuedConnection);
}

} // namespace vistrel
