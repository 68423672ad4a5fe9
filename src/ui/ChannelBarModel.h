#pragma once

#include "ui/ChannelBarTypes.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class TImageList;

// The channel bar's groups (top-level rows) and their entries (child rows).
//
// Filling the bar hands over thousands of entries one call at a time. They are stored at once but
// published to the views in one step: one insert signal per changed group (new groups together in
// one), on the next turn of the event loop or at Publish(). A list group's long list (a search's
// results) comes in two steps instead: a screenful on the next turn, and the rest once the views
// have painted it, since a tree view lays out every row it is given before it paints. Removals are
// published at once, since the views must never see freed rows.
class TChannelBarModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // Kind
        ImageRole,                   // image index, -1 for none
        SpecialGroupRole,            // true for the first group, drawn highlighted
        LastEntryRole,               // true for the last entry of its group
        MarkedRole,                  // true for an entry whose channel does not play
    };
    enum Kind { GroupKind = 0, EntryKind = 1 };

    static constexpr int kNoImage = -1;

    explicit TChannelBarModel(const TImageList& images, QObject* parent = nullptr);
    ~TChannelBarModel() override;

    TChannelBarGroup AddGroup(const QString& caption, int image, bool expanded);
    // Appends an entry with a UTF-8 caption; false for a stale group handle.
    bool AddEntry(TChannelBarGroup group, std::string_view caption, int image, TChannel* channel);
    // Appends an entry captioned by its channel's name, which the model reads from the channel when
    // it is shown instead of keeping a copy: for a channel that outlives its entry, as the
    // directory's and the playlists' channels outlive the fill that shows them. False for a stale
    // group handle.
    bool AddNamedEntry(TChannelBarGroup group, int image, TChannel& channel);
    // Makes room for this many more entries of a group of entries; nothing for a list group or a
    // stale handle.
    void ReserveEntries(TChannelBarGroup group, int count);
    // Appends a group whose entries are the listed channels, in order, all with the entry image
    // and each captioned by captionOf when shown. The list is kept, not copied; no entry can be
    // added to the group, but entries can be removed.
    TChannelBarGroup AddListGroup(const QString& caption, int image, bool expanded, TChannelBarList channels,
                                  int entryImage, TChannelBarCaption captionOf);
    // Gives a list group other channels, captioned by captionOf. It then counts as a new group:
    // the handle given is stale and the one returned stands for it. Its rows change only when the
    // channels differ from the ones it shows. A null handle for a stale handle or a group that is
    // no list group.
    TChannelBarGroup ReplaceList(TChannelBarGroup group, TChannelBarList channels,
                                 TChannelBarCaption captionOf);
    // Removes the groups from the position to the end, with all their entries.
    void RemoveGroupsFrom(int position);
    bool RemoveEntry(TChannelBarGroup group, int entry);

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TChannelBarGroup GroupAt(int position) const;
    // The group's position, or -1 for a stale handle.
    int GroupPosition(TChannelBarGroup group) const;
    bool IsValid(TChannelBarGroup group) const { return GroupPosition(group) >= 0; }

    QString GroupCaption(TChannelBarGroup group) const;
    void SetGroupCaption(TChannelBarGroup group, const QString& caption);
    // More lines for an entry's tooltip, asked for when the tooltip shows (e.g. what is on).
    void SetEntryHint(std::function<QString(const TChannel* channel)> hint) { entryHint_ = std::move(hint); }
    int GroupImage(TChannelBarGroup group) const;
    bool IsGroupVisible(TChannelBarGroup group) const;
    void SetGroupVisibleFlag(TChannelBarGroup group, bool visible);
    bool IsGroupExpanded(TChannelBarGroup group) const;
    void SetGroupExpandedFlag(TChannelBarGroup group, bool expanded);

    // Entries: -1 / null / empty for a stale handle or a row outside the group.
    int EntryCount(TChannelBarGroup group) const;
    TChannel* EntryChannel(TChannelBarGroup group, int entry) const;
    QString EntryCaption(TChannelBarGroup group, int entry) const;

    // Indices of published rows; invalid while the row is not yet published.
    QModelIndex GroupIndex(TChannelBarGroup group) const;
    QModelIndex EntryIndex(TChannelBarGroup group, int entry) const;
    TChannelBarGroup GroupOf(const QModelIndex& index) const;
    bool IsGroupIndex(const QModelIndex& index) const;
    bool IsEntryIndex(const QModelIndex& index) const;

    // What is known against an entry's channel (why it does not play); empty for nothing. Asked
    // only for the entries that are drawn or pointed at.
    using MarkLookup = std::function<QString(const TChannel* channel)>;
    void SetMarkLookup(MarkLookup lookup) { markLookup_ = std::move(lookup); }
    QString EntryMark(const QModelIndex& index) const;

    bool HasUnpublished() const;
    // Publishes everything stored so far.
    void Publish();

    // Rows of a list group published before the views paint; more than the tallest screen shows.
    static constexpr int kFirstListRows = 256;

    // A group's caption as shown: every "&&" stands for one "&"; an entry's caption is shown unchanged.
    static QString ShownCaption(QString caption);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    std::function<QString(const TChannel*)> entryHint_;
    // An entry is its channel and its caption, kept as a slice of the group's caption text.
    struct TEntry {
        TChannel* channel;
        std::uint32_t captionOffset;
        // kChannelName: the caption is the channel's name.
        std::uint32_t captionLength;
        std::int32_t image;
    };
    static constexpr std::uint32_t kChannelName = std::numeric_limits<std::uint32_t>::max();
    struct TGroup {
        int position = 0;
        quint64 serial = 0;
        QString caption;
        int image = kNoImage;
        bool expanded = false;
        bool visible = true;
        std::vector<TEntry> entries;
        std::string captionText;
        // A list group's channels, which stand for its entries; null for a group of entries.
        TChannelBarList list;
        TChannelBarCaption captionOf = nullptr;
        int listImage = kNoImage;
        int published = 0; // entries the views know of
    };

    TGroup* Find(TChannelBarGroup handle) const;
    // The group of entries that can take one more entry; null for a list group or a stale handle.
    TGroup* EntriesGroup(TChannelBarGroup handle) const;
    const TGroup* GroupAtRow(const QModelIndex& index) const;
    // The group of a published entry's index; null for any other index.
    const TGroup* EntryGroup(const QModelIndex& index) const;
    static int Size(const TGroup& group);
    // An existing entry's channel, image and caption.
    static TChannel* ChannelOf(const TGroup& group, int entry);
    static int ImageOf(const TGroup& group, int entry);
    static QString TextOf(const TGroup& group, int entry);
    void SchedulePublish();
    // Publishes a list group's rows up to the limit, every other group's all.
    void PublishUpTo(int listRows);
    void customEvent(QEvent* event) override;

    const TImageList& images_;
    MarkLookup markLookup_;
    std::vector<std::unique_ptr<TGroup>> groups_;
    int publishedGroups_ = 0;
    quint64 nextSerial_ = 1;
    bool publishScheduled_ = false;
    bool restScheduled_ = false;
};

} // namespace vistrel
