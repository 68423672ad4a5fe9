#include "ui/ChannelBarModel.h"

#include "ui/ChannelBarVectorState.h"
#include "ui/ImageLists.h"

#include <QMimeData>

#include <limits>

namespace vistrel {

ChannelBarModel::ChannelBarModel(const ImageList& images, QObject* parent)
    : QAbstractItemModel(parent), images_(images) {}

ChannelBarModel::~ChannelBarModel() = default;

ChannelBarGroup ChannelBarModel::AddGroup(const QString& caption, int image, bool expanded, void* tag) {
    // A group's entries follow; they are appended fastest with the vector registers in a clean state.
    ClearUpperVectorState();
    auto group = std::make_unique<Group>();
    group->position = GroupCount();
    group->serial = nextSerial_++;
    group->caption = caption;
    group->image = image;
    group->expanded = expanded;
    group->tag = tag;
    const ChannelBarGroup handle{group->position, group->serial};
    groups_.push_back(std::move(group));
    SchedulePublish();
    return handle;
}

bool ChannelBarModel::AddEntry(ChannelBarGroup handle, std::string_view caption, int image,
                               const void* channel) {
    Group* group = Find(handle);
    if (group == nullptr) {
        return false;
    }
    constexpr size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (group->captionText.size() + caption.size() > kLimit ||
        group->entries.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const auto offset = static_cast<std::uint32_t>(group->captionText.size());
    group->captionText.append(caption);
    group->entries.push_back(
        Entry{channel, offset, static_cast<std::uint32_t>(caption.size()), static_cast<std::int32_t>(image)});
    SchedulePublish();
    return true;
}

void ChannelBarModel::RemoveGroupsFrom(int position) {
    const int first = std::max(position, 0);
    if (first >= GroupCount()) {
        return;
    }
    if (first < publishedGroups_) {
        beginRemoveRows(QModelIndex(), first, publishedGroups_ - 1);
        groups_.resize(static_cast<size_t>(first));
        publishedGroups_ = first;
        endRemoveRows();
    } else {
        groups_.resize(static_cast<size_t>(first));
    }
}

bool ChannelBarModel::RemoveEntry(ChannelBarGroup handle, int entry) {
    Group* group = Find(handle);
    if (group == nullptr || entry < 0 || entry >= static_cast<int>(group->entries.size())) {
        return false;
    }
    const auto erase = [&] { group->entries.erase(group->entries.begin() + entry); };
    if (entry < group->published) {
        beginRemoveRows(createIndex(group->position, 0, nullptr), entry, entry);
        erase();
        --group->published;
        endRemoveRows();
    } else {
        erase();
    }
    if (group->entries.empty()) {
        group->captionText.clear();
    }
    return true;
}

ChannelBarGroup ChannelBarModel::GroupAt(int position) const {
    if (position < 0 || position >= GroupCount()) {
        return {};
    }
    const Group& group = *groups_[static_cast<size_t>(position)];
    return {group.position, group.serial};
}

int ChannelBarModel::GroupPosition(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group == nullptr ? -1 : group->position;
}

QString ChannelBarModel::GroupCaption(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group == nullptr ? QString() : group->caption;
}

void ChannelBarModel::SetGroupCaption(ChannelBarGroup handle, const QString& caption) {
    Group* group = Find(handle);
    if (group == nullptr) {
        return;
    }
    group->caption = caption;
    if (group->position < publishedGroups_) {
        const QModelIndex index = createIndex(group->position, 0, nullptr);
        emit dataChanged(index, index);
        // The entries' hints name their group.
        if (group->published > 0) {
            emit dataChanged(this->index(0, 0, index), this->index(group->published - 1, 0, index),
                             {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
        }
    }
}

int ChannelBarModel::GroupImage(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group == nullptr ? kNoImage : group->image;
}

void* ChannelBarModel::GroupTag(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group == nullptr ? nullptr : group->tag;
}

bool ChannelBarModel::IsGroupVisible(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group != nullptr && group->visible;
}

void ChannelBarModel::SetGroupVisibleFlag(ChannelBarGroup handle, bool visible) {
    if (Group* group = Find(handle)) {
        group->visible = visible;
    }
}

bool ChannelBarModel::IsGroupExpanded(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group != nullptr && group->expanded;
}

void ChannelBarModel::SetGroupExpandedFlag(ChannelBarGroup handle, bool expanded) {
    if (Group* group = Find(handle)) {
        group->expanded = expanded;
    }
}

int ChannelBarModel::EntryCount(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    return group == nullptr ? -1 : static_cast<int>(group->entries.size());
}

const void* ChannelBarModel::EntryChannel(ChannelBarGroup handle, int entry) const {
    const Group* group = Find(handle);
    if (group == nullptr || entry < 0 || entry >= static_cast<int>(group->entries.size())) {
        return nullptr;
    }
    return group->entries[static_cast<size_t>(entry)].channel;
}

QString ChannelBarModel::EntryCaption(ChannelBarGroup handle, int entry) const {
    const Group* group = Find(handle);
    if (group == nullptr || entry < 0 || entry >= static_cast<int>(group->entries.size())) {
        return QString();
    }
    return EntryText(*group, group->entries[static_cast<size_t>(entry)]);
}

QModelIndex ChannelBarModel::GroupIndex(ChannelBarGroup handle) const {
    const Group* group = Find(handle);
    if (group == nullptr || group->position >= publishedGroups_) {
        return QModelIndex();
    }
    return createIndex(group->position, 0, nullptr);
}

QModelIndex ChannelBarModel::EntryIndex(ChannelBarGroup handle, int entry) const {
    const Group* group = Find(handle);
    if (group == nullptr || group->position >= publishedGroups_ || entry < 0 || entry >= group->published) {
        return QModelIndex();
    }
    return createIndex(entry, 0, const_cast<Group*>(group));
}

ChannelBarGroup ChannelBarModel::GroupOf(const QModelIndex& index) const {
    if (IsGroupIndex(index)) {
        return GroupAt(index.row());
    }
    if (IsEntryIndex(index)) {
        const auto* group = static_cast<const Group*>(index.internalPointer());
        return {group->position, group->serial};
    }
    return {};
}

bool ChannelBarModel::IsGroupIndex(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalPointer() == nullptr &&
           index.row() < publishedGroups_;
}

bool ChannelBarModel::IsEntryIndex(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalPointer() != nullptr;
}

bool ChannelBarModel::HasUnpublished() const {
    if (publishedGroups_ < GroupCount()) {
        return true;
    }
    for (const auto& group : groups_) {
        if (group->published < static_cast<int>(group->entries.size())) {
            return true;
        }
    }
    return false;
}

void ChannelBarModel::Publish() {
    publishScheduled_ = false;
    for (int position = 0; position < publishedGroups_; ++position) {
        Group& group = *groups_[static_cast<size_t>(position)];
        const int total = static_cast<int>(group.entries.size());
        if (group.published < total) {
            beginInsertRows(createIndex(position, 0, nullptr), group.published, total - 1);
            group.published = total;
            endInsertRows();
        }
    }
    const int total = GroupCount();
    if (publishedGroups_ < total) {
        beginInsertRows(QModelIndex(), publishedGroups_, total - 1);
        for (int position = publishedGroups_; position < total; ++position) {
            Group& group = *groups_[static_cast<size_t>(position)];
            group.published = static_cast<int>(group.entries.size());
        }
        publishedGroups_ = total;
        endInsertRows();
    }
}

QString ChannelBarModel::ShownCaption(QString caption) {
    return caption.replace(QLatin1String("&&"), QLatin1String("&"));
}

QModelIndex ChannelBarModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) {
        return QModelIndex();
    }
    if (!parent.isValid()) {
        return row < publishedGroups_ ? createIndex(row, 0, nullptr) : QModelIndex();
    }
    if (!IsGroupIndex(parent) || parent.column() != 0) {
        return QModelIndex();
    }
    Group* group = groups_[static_cast<size_t>(parent.row())].get();
    return row < group->published ? createIndex(row, 0, group) : QModelIndex();
}

QModelIndex ChannelBarModel::parent(const QModelIndex& child) const {
    if (!IsEntryIndex(child)) {
        return QModelIndex();
    }
    const auto* group = static_cast<const Group*>(child.internalPointer());
    return createIndex(group->position, 0, nullptr);
}

int ChannelBarModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return publishedGroups_;
    }
    if (IsGroupIndex(parent) && parent.column() == 0) {
        return groups_[static_cast<size_t>(parent.row())]->published;
    }
    return 0;
}

int ChannelBarModel::columnCount(const QModelIndex& parent) const {
    return IsEntryIndex(parent) ? 0 : 1;
}

bool ChannelBarModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QString ChannelBarModel::EntryMark(const QModelIndex& index) const {
    const Entry* entry = EntryAt(index);
    return entry != nullptr && markLookup_ ? markLookup_(entry->channel) : QString();
}

QVariant ChannelBarModel::data(const QModelIndex& index, int role) const {
    if (const Group* group = GroupAtRow(index)) {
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
            return group->position == 0;
        default:
            return QVariant();
        }
    }
    const Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return QVariant();
    }
    const auto* group = static_cast<const Group*>(index.internalPointer());
    switch (role) {
    // A channel's name is shown as it is: only group captions stand "&&" for "&".
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return EntryText(*group, *entry);
    case Qt::ToolTipRole: {
        QString tip = EntryText(*group, *entry) + QLatin1Char('\n') + ShownCaption(group->caption);
        if (const QString mark = markLookup_ ? markLookup_(entry->channel) : QString(); !mark.isEmpty()) {
            tip += QLatin1Char('\n') + mark;
        }
        if (entryHint_) {
            if (const QString hint = entryHint_(entry->channel); !hint.isEmpty()) {
                tip += QLatin1Char('\n') + hint;
            }
        }
        return tip;
    }
    case MarkedRole:
        return markLookup_ && !markLookup_(entry->channel).isEmpty();
    case Qt::AccessibleDescriptionRole:
        return ShownCaption(group->caption);
    case Qt::DecorationRole:
        return entry->image >= 0 && entry->image < images_.Count() ? QVariant(images_.Icon(entry->image))
                                                                   : QVariant();
    case KindRole:
        return EntryKind;
    case ImageRole:
        return entry->image;
    case LastEntryRole:
        return index.row() == group->published - 1;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ChannelBarModel::flags(const QModelIndex& index) const {
    if (IsGroupIndex(index)) {
        return Qt::ItemIsEnabled;
    }
    if (EntryAt(index) != nullptr) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

QStringList ChannelBarModel::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* ChannelBarModel::mimeData(const QModelIndexList& indexes) const {
    QStringList captions;
    for (const QModelIndex& index : indexes) {
        if (EntryAt(index) != nullptr) {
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

Qt::DropActions ChannelBarModel::supportedDragActions() const {
    return Qt::CopyAction;
}

// Entries may be dragged out, but nothing is ever dropped into the bar: its content is the
// directory's, rebuilt by every fill.
Qt::DropActions ChannelBarModel::supportedDropActions() const {
    return Qt::IgnoreAction;
}

bool ChannelBarModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const {
    return false;
}

bool ChannelBarModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) {
    return false;
}

ChannelBarModel::Group* ChannelBarModel::Find(ChannelBarGroup handle) const {
    if (handle.position < 0 || handle.position >= GroupCount()) {
        return nullptr;
    }
    Group* group = groups_[static_cast<size_t>(handle.position)].get();
    return group->serial == handle.serial ? group : nullptr;
}

const ChannelBarModel::Group* ChannelBarModel::GroupAtRow(const QModelIndex& index) const {
    return IsGroupIndex(index) ? groups_[static_cast<size_t>(index.row())].get() : nullptr;
}

const ChannelBarModel::Entry* ChannelBarModel::EntryAt(const QModelIndex& index) const {
    if (!IsEntryIndex(index)) {
        return nullptr;
    }
    const auto* group = static_cast<const Group*>(index.internalPointer());
    if (index.row() >= group->published) {
        return nullptr;
    }
    return &group->entries[static_cast<size_t>(index.row())];
}

QString ChannelBarModel::EntryText(const Group& group, const Entry& entry) const {
    return QString::fromUtf8(group.captionText.data() + entry.captionOffset,
                             static_cast<qsizetype>(entry.captionLength));
}

void ChannelBarModel::SchedulePublish() {
    if (publishScheduled_) {
        return;
    }
    publishScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (publishScheduled_) {
                Publish();
            }
        },
        Qt::QueuedConnection);
}

} // namespace vistrel
