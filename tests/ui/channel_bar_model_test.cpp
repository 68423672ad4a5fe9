/*
 * Tests the tree model behind the channel bar: group rows at the top level, entry rows under them,
 * and list groups that show a shared vector of channels. A fixture owns the channels, an image
 * list and the model, and wraps the model in a QAbstractItemModelTester whose contract complaints
 * are caught by a message handler and turned into test failures in TearDown. Content added through
 * AddGroup, AddEntry or AddListGroup stays pending until Publish or the event loop publishes it,
 * and the tests watch rowsInserted, rowsRemoved and dataChanged with QSignalSpy. Group handles
 * pair a position with a serial, so a handle left over from a removed group is refused.
 */
#include "ui/ChannelBarModel.h"
#include "ui/ImageLists.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vistrel;

namespace {

// The bar only hands its channels back; distinct objects are all that matters.

// The model tester reports each broken rule of Qt's model contract as a warning starting "FAIL!".
std::vector<std::string> g_contractFailures;

// Keeps only the tester's "FAIL!" warnings and ignores the type and context; while installed it
// does not pass any message on, so other warnings are not printed.
void RecordContractFailures(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains("FAIL!")) {
        g_contractFailures.push_back(message.toStdString());
    }
}

// Member order matters: channels_ is declared first, so it is destroyed after the model that holds
// raw pointers into it, and images_ comes before model_, so it is built before the model is
// constructed from it.
class ChannelBarModelTest : public testing::Test {
protected:
    ChannelBarModelTest() : images_(CreateChannelBarImages()), model_(images_) {
        // Failures recorded by an earlier test must not be reported again in this one.
        g_contractFailures.clear();
        // The handler is installed before the tester exists, so the checks the tester runs as soon
        // as it is attached are caught too.
        previousHandler_ = qInstallMessageHandler(RecordContractFailures);
        // Warning mode reports each broken rule through a warning instead of stopping the program,
        // which lets RecordContractFailures collect it.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            &model_, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ChannelBarModelTest() override {
        // The tester goes first, while the recording handler is still installed; only then is the
        // earlier handler restored.
        tester_.reset();
        qInstallMessageHandler(previousHandler_);
    }
    // Runs after the test body and before the destructor, turning each recorded contract message
    // into a nonfatal failure of the test that caused it.
    void TearDown() override {
        for (const std::string& failure : g_contractFailures) {
            ADD_FAILURE() << failure;
        }
    }

    // The two fixed groups and one group per caption, each with count entries.
    std::vector<TChannelBarGroup> Fill(const std::vector<QString>& captions, int count) {
        // Positions 0 and 1 always hold the two fixed groups, with images 2 and 3, so the first
        // caption's group is at position 2.
        std::vector<TChannelBarGroup> groups{model_.AddGroup("My Channels", 2, false),
                                             model_.AddGroup("My Favorites", 3, false)};
        for (const QString& caption : captions) {
            groups.push_back(model_.AddGroup(caption, TChannelBarModel::kNoImage, false));
            for (int i = 0; i < count; ++i) {
                // Names use groups.size(), which is one more than the group's position: the first
                // caption group (position 2) gets "Channel 3.0", "Channel 3.1" and so on.
                model_.AddEntry(groups.back(), Name(groups.size(), i), 0, Channel(groups.size(), i));
            }
        }
        // Handles come back in position order, so groups[i] is the group at position i; later
        // tests rely on this when they compare indices with positions.
        return groups;
    }

    static std::string Name(size_t group, int entry) {
        return "Channel " + std::to_string(group) + "." + std::to_string(entry);
    }
    // Each channel lives in a unique_ptr, so its address stays the same when channels_ grows and
    // the model can keep the raw pointer.
    TChannel* Channel(size_t group, int entry) {
        channels_.push_back(std::make_unique<TChannel>(Name(group, entry), "http://stream.example/"));
        return channels_.back().get();
    }

    std::vector<std::unique_ptr<TChannel>> channels_;
    TImageList images_;
    TChannelBarModel model_;
    // Held by pointer so it can be created after the handler is installed and destroyed before the
    // handler is restored.
    std::unique_ptr<QAbstractItemModelTester> tester_;
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace

// Five groups (two fixed plus France, Germany and Italy) and 1500 entries must arrive as a single
// rowsInserted for the top level, not one signal per row.
TEST_F(ChannelBarModelTest, FillIsPublishedAsOneInsertPerGroupNotPerEntry) {
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    const auto groups = Fill({"France (500)", "Germany (500)", "Italy (500)"}, 500);

    EXPECT_EQ(model_.rowCount(), 0) << "nothing is shown before the fill is published";
    EXPECT_TRUE(model_.HasUnpublished());
    model_.Publish();
    ASSERT_EQ(inserted.count(), 1) << "new groups are published together with their entries";
    EXPECT_EQ(model_.rowCount(), 5);
    // groups[3] is "Germany (500)", whose 500 entries are already children when the group first
    // appears.
    EXPECT_EQ(model_.rowCount(model_.GroupIndex(groups[3])), 500);

    // Adding to groups that are already shown: one insert per changed group.
    inserted.clear();
    // groups[0] starts empty and groups[4] ("Italy (500)") already shows 500 rows, so the two
    // inserts cover different row ranges.
    for (int i = 0; i < 50; ++i) {
        model_.AddEntry(groups[0], "Own " + std::to_string(i), 0, Channel(0, i));
        model_.AddEntry(groups[4], "More " + std::to_string(i), 0, Channel(4, i));
    }
    model_.Publish();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), model_.GroupIndex(groups[0]));
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    // My Channels was empty, so its 50 new rows are 0 to 49.
    EXPECT_EQ(inserted[0][2].toInt(), 49);
    EXPECT_EQ(inserted[1][0].value<QModelIndex>(), model_.GroupIndex(groups[4]));
    // Italy's new rows are appended after its 500 shown ones: rows 500 to 549. The signals arrive
    // in position order.
    EXPECT_EQ(inserted[1][1].toInt(), 500);
    EXPECT_EQ(inserted[1][2].toInt(), 549);
    EXPECT_FALSE(model_.HasUnpublished());
}

TEST_F(ChannelBarModelTest, PendingContentIsPublishedByTheEventLoop) {
    Fill({"Spain (3)"}, 3);
    ASSERT_EQ(model_.rowCount(), 0);
    // No Publish call here: qWaitFor runs the event loop, and the model publishes by itself. The
    // top-level count is 3, meaning the two fixed groups plus Spain.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model_.rowCount() == 3; }, 5000));
    EXPECT_FALSE(model_.HasUnpublished());
}

TEST_F(ChannelBarModelTest, RemovingGroupsKeepsTheOnesBefore) {
    struct Case {
        const char* name;
        // Covers removal from groups already shown as well as from groups still pending.
        bool publishFirst;    // were the groups shown before the removal?
        bool addAfterPublish; // a group added since, not yet shown
        int from;
        int expectedCount;
    };
    const Case cases[] = {
        {"shown groups from 2", true, false, 2, 2},
        {"pending groups from 2", false, false, 2, 2},
        {"shown and pending groups from 2", true, true, 2, 2},
        {"only the pending group", true, true, 5, 5},
        {"from the end removes nothing", true, false, 5, 5},
        {"beyond the end removes nothing", true, false, 99, 5},
        {"a negative start removes all", true, false, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        channels_.clear();
        // Resets the model between cases; Publish makes the removal visible, so each case starts
        // with no rows.
        model_.RemoveGroupsFrom(0);
        model_.Publish();
        auto groups = Fill({"A (2)", "B (2)", "C (2)"}, 2);
        // Entries in the fixed groups show that the groups before the start of the removal keep
        // their content.
        model_.AddEntry(groups[0], "Mine", 0, Channel(0, 0));
        model_.AddEntry(groups[1], "Liked", 0, Channel(1, 0));
        if (c.publishFirst) {
            model_.Publish();
        }
        if (c.addAfterPublish) {
            // Fill gives positions 0 to 4, so this group is at position 5 and is still unpublished
            // whenever the case removes.
            groups.push_back(model_.AddGroup("Pending", TChannelBarModel::kNoImage, true));
            model_.AddEntry(groups.back(), "Late", 0, Channel(5, 0));
        }

        model_.RemoveGroupsFrom(c.from);
        model_.Publish();

        ASSERT_EQ(model_.GroupCount(), c.expectedCount);
        EXPECT_EQ(model_.rowCount(), c.expectedCount);
        for (size_t i = 0; i < groups.size(); ++i) {
            // Handles are in position order, so group i survives exactly when i is below the
            // expected count. For example, with the start at 5 in the "only the pending group"
            // case, groups 0 to 4 are kept and the pending group at 5 is refused.
            const bool kept = static_cast<int>(i) < c.expectedCount;
            EXPECT_EQ(model_.IsValid(groups[i]), kept) << "group " << i;
            // AddEntry returns whether the handle still names a group; the extra "x" entries are
            // discarded by the reset at the start of the next case.
            EXPECT_EQ(model_.AddEntry(groups[i], "x", 0, nullptr), kept) << "group " << i;
        }
        if (c.expectedCount >= 2) {
            EXPECT_EQ(model_.GroupCaption(groups[0]), "My Channels");
            EXPECT_EQ(model_.EntryCaption(groups[0], 0), "Mine");
            EXPECT_EQ(model_.EntryCaption(groups[1], 0), "Liked");
        }
    }
}

TEST_F(ChannelBarModelTest, StaleGroupHandlesAreRefused) {
    const auto groups = Fill({"Old (1)"}, 1);
    model_.Publish();
    model_.RemoveGroupsFrom(2);
    // The new group reuses the freed position 2, so only the serial tells it apart from the
    // removed group.
    const TChannelBarGroup fresh = model_.AddGroup("New", TChannelBarModel::kNoImage, false);
    ASSERT_EQ(fresh.position, groups[2].position) << "the new group takes the old one's place";

    // The stale handles are the removed group, a default handle, a negative position, and an
    // out-of-range position carrying a real serial.
    const TChannelBarGroup stale[] = {groups[2], TChannelBarGroup{}, TChannelBarGroup{-1, 1},
                                      TChannelBarGroup{1000, groups[2].serial}};
    for (const TChannelBarGroup& group : stale) {
        SCOPED_TRACE(testing::Message() << "position " << group.position << " serial " << group.serial);
        EXPECT_EQ(model_.GroupPosition(group), -1);
        EXPECT_FALSE(model_.AddEntry(group, "x", 0, nullptr));
        EXPECT_FALSE(model_.AddNamedEntry(group, 0, *Channel(0, 0)));
        EXPECT_FALSE(model_.RemoveEntry(group, 0));
        EXPECT_EQ(model_.EntryCount(group), -1);
        EXPECT_EQ(model_.EntryChannel(group, 0), nullptr);
        EXPECT_TRUE(model_.GroupCaption(group).isNull());
        EXPECT_FALSE(model_.GroupIndex(group).isValid());
        // SetGroupCaption returns nothing; the check after the loop shows that the new group at
        // the same position kept its own caption.
        model_.SetGroupCaption(group, "ignored");
    }
    // None of the refused calls above touched the group that now holds the position.
    EXPECT_EQ(model_.GroupCaption(fresh), "New");
    EXPECT_EQ(model_.EntryCount(fresh), 0);
}

// A group's "&&" stands for one "&"; a channel's name is shown exactly as it is.
TEST_F(ChannelBarModelTest, GroupCaptionsShowDoubledAmpersandsOnceAndEntriesAsGiven) {
    struct Case {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"Tom && Jerry (3)", "Tom & Jerry (3)"},
        {"Tom & Jerry (3)", "Tom & Jerry (3)"},
        {"&&&&", "&&"},
        {"R&&B &&", "R&B &"},
        {"", ""},
        {"Ελλάδα && 日本 (2)", "Ελλάδα & 日本 (2)"},
    };
    struct Added {
        TChannelBarGroup group;
        const Case* c;
        const TChannel* channel;
    };
    std::vector<Added> added;
    for (const Case& c : cases) {
        const TChannelBarGroup group =
            model_.AddGroup(QString::fromUtf8(c.given), TChannelBarModel::kNoImage, false);
        TChannel* channel = Channel(added.size(), 0);
        model_.AddEntry(group, c.given, 0, channel);
        added.push_back({group, &c, channel});
        // The same caption again, as the name of the entry's channel.
        channels_.push_back(std::make_unique<TChannel>(c.given, "http://stream.example/"));
        // AddNamedEntry takes its caption from the channel's name rather than from an argument.
        EXPECT_TRUE(model_.AddNamedEntry(group, 0, *channels_.back()));
        added.push_back({group, &c, channels_.back().get()});
    }
    model_.Publish();
    for (std::size_t index = 0; index < added.size(); ++index) {
        const auto& [group, c, channel] = added[index];
        // Entries were pushed in pairs, so an even index is row 0 (caption given) and an odd index
        // is row 1 (channel's name).
        const int row = static_cast<int>(index % 2);
        SCOPED_TRACE(std::string(c->given) + (row == 0 ? ", caption given" : ", channel's name"));
        const QString shown = QString::fromUtf8(c->shown);
        const QModelIndex header = model_.GroupIndex(group);
        const QModelIndex entry = model_.EntryIndex(group, row);
        EXPECT_EQ(header.data(Qt::DisplayRole).toString(), shown);
        EXPECT_EQ(header.data(Qt::AccessibleTextRole).toString(), shown);
        const QString given = QString::fromUtf8(c->given);
        EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), given);
        EXPECT_EQ(entry.data(Qt::AccessibleTextRole).toString(), given);
        // An entry's tooltip is its own text, a newline, then the group header as shown: for "Tom
        // && Jerry (3)" that is the raw text followed by "\nTom & Jerry (3)".
        EXPECT_EQ(entry.data(Qt::ToolTipRole).toString(), given + "\n" + shown);
        EXPECT_EQ(model_.EntryCaption(group, row), given);
        EXPECT_EQ(model_.EntryChannel(group, row), channel);
    }
}

TEST_F(ChannelBarModelTest, HintsNameTheEntryAndItsGroup) {
    const TChannelBarGroup group = model_.AddGroup("Rock && Roll (2)", TChannelBarModel::kNoImage, false);
    model_.AddEntry(group, "Radio Rock && Roll", 0, nullptr);
    model_.Publish();
    EXPECT_EQ(model_.GroupIndex(group).data(Qt::ToolTipRole).toString(), "Rock & Roll (2)");
    EXPECT_EQ(model_.EntryIndex(group, 0).data(Qt::ToolTipRole).toString(),
              "Radio Rock && Roll\nRock & Roll (2)");
    EXPECT_EQ(model_.EntryIndex(group, 0).data(Qt::AccessibleDescriptionRole).toString(), "Rock & Roll (2)");

    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    // Renaming the group must emit dataChanged, and the entries' tooltips must follow the new
    // caption without being added again.
    model_.SetGroupCaption(group, "Pop (2)");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model_.EntryIndex(group, 0).data(Qt::ToolTipRole).toString(), "Radio Rock && Roll\nPop (2)");
}

TEST_F(ChannelBarModelTest, RemovingAnEntryKeepsTheOthersAndTheirChannels) {
    struct Case {
        const char* name;
        bool publishFirst;
        int remove;
        bool removed;
    };
    // Indices 5 and -1 lie outside the five entries, so nothing is removed and RemoveEntry returns
    // false.
    const Case cases[] = {
        {"shown, first", true, 0, true},     {"shown, middle", true, 2, true}, {"shown, last", true, 4, true},
        {"pending, middle", false, 2, true}, {"past the end", true, 5, false}, {"negative", true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.RemoveGroupsFrom(0);
        model_.Publish();
        const TChannelBarGroup group = model_.AddGroup("G", TChannelBarModel::kNoImage, true);
        std::vector<TChannel*> expected;
        std::vector<QString> captions;
        for (int i = 0; i < 5; ++i) {
            expected.push_back(Channel(0, i));
            captions.push_back(QString::fromStdString(Name(0, i)));
            // Captions given and captions read from the channel's name, side by side.
            if (i % 2 == 0) {
                model_.AddEntry(group, Name(0, i), 0, expected.back());
            } else {
                model_.AddNamedEntry(group, 0, *expected.back());
            }
        }
        if (c.publishFirst) {
            model_.Publish();
        }
        EXPECT_EQ(model_.RemoveEntry(group, c.remove), c.removed);
        if (c.removed) {
            // The expected vectors mirror the removal so that the remaining rows can be compared
            // one by one.
            expected.erase(expected.begin() + c.remove);
            captions.erase(captions.begin() + c.remove);
        }
        model_.Publish();
        ASSERT_EQ(model_.EntryCount(group), static_cast<int>(expected.size()));
        ASSERT_EQ(model_.rowCount(model_.GroupIndex(group)), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(model_.EntryChannel(group, static_cast<int>(i)), expected[i]);
            EXPECT_EQ(model_.EntryIndex(group, static_cast<int>(i)).data().toString(), captions[i]);
        }
        // Whatever row was removed, the row that is now last must report LastEntryRole.
        EXPECT_TRUE(model_.EntryIndex(group, static_cast<int>(expected.size()) - 1)
                        .data(TChannelBarModel::LastEntryRole)
                        .toBool());
    }
}

TEST_F(ChannelBarModelTest, EntriesCanBeDraggedButNothingIsDropped) {
    const TChannelBarGroup group = model_.AddGroup("G", TChannelBarModel::kNoImage, true);
    model_.AddEntry(group, "News 24", 0, nullptr);
    model_.Publish();
    const QModelIndex header = model_.GroupIndex(group);
    const QModelIndex entry = model_.EntryIndex(group, 0);

    EXPECT_TRUE(model_.flags(entry).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(model_.flags(header).testFlag(Qt::ItemIsDragEnabled));
    // The mime text is the entry's caption; a header produces no mime data, as the next check
    // shows.
    std::unique_ptr<QMimeData> mime(model_.mimeData({entry}));
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), "News 24");
    EXPECT_EQ(std::unique_ptr<QMimeData>(model_.mimeData({header})), nullptr);

    // Every action into every kind of target (the root, a header, an entry) is refused, and the
    // entry count stays at 1.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        for (const QModelIndex& target : {QModelIndex(), header, entry}) {
            EXPECT_FALSE(model_.canDropMimeData(mime.get(), action, -1, 0, target));
            EXPECT_FALSE(model_.dropMimeData(mime.get(), action, -1, 0, target));
        }
    }
    EXPECT_FALSE(model_.flags(entry).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_FALSE(model_.flags(header).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_EQ(model_.EntryCount(group), 1);
}

TEST_F(ChannelBarModelTest, ImagesOutsideTheListAreNotDrawnAndMalformedTextIsShownSafely) {
    // FirstCountryFlag is an index the image list does not yet hold, while Person is present.
    const TChannelBarGroup withFlag = model_.AddGroup("Flag", ChannelBarImage::FirstCountryFlag, false);
    const TChannelBarGroup person = model_.AddGroup("Mine", ChannelBarImage::Person, false);
    model_.AddEntry(person, "Bad \xff\xfe UTF-8", 99, nullptr);
    // The explicit length keeps the embedded zero byte, which a plain C string would cut off; the
    // shown text keeps all nine characters. The image indices 99 and -7 lie outside the list.
    model_.AddEntry(person, std::string("Zero\0byte", 9), -7, nullptr);
    model_.Publish();

    EXPECT_FALSE(model_.GroupIndex(withFlag).data(Qt::DecorationRole).isValid())
        << "index 4 is not in the list until a flag is added";
    EXPECT_TRUE(model_.GroupIndex(person).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model_.EntryIndex(person, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model_.EntryIndex(person, 1).data(Qt::DecorationRole).isValid());
    const QString bad = model_.EntryIndex(person, 0).data().toString();
    // The text around the malformed bytes survives; the test does not pin down what the bytes
    // become.
    EXPECT_TRUE(bad.startsWith("Bad ")) << bad.toStdString();
    EXPECT_TRUE(bad.endsWith(" UTF-8")) << bad.toStdString();
    EXPECT_EQ(model_.EntryIndex(person, 1).data().toString().size(), 9);
}

namespace {

// Captions as the presenter makes them, counting how often the bar asks.
int g_captionsMade = 0;
// Serves as a list group's caption function and counts each call, so the tests can see when
// captions are made.
std::string_view CountedName(const TChannel& channel) {
    ++g_captionsMade;
    return channel.Name();
}
std::string_view Link(const TChannel& channel) {
    return channel.Link();
}

// Wraps the channels in a shared, immutable vector, the form a list group takes.
TChannelBarList ListOf(std::vector<TChannel*> channels) {
    return std::make_shared<const std::vector<TChannel*>>(std::move(channels));
}

} // namespace

TEST_F(ChannelBarModelTest, AListGroupShowsItsChannelsInOrderCaptioningOnlyTheRowsAskedFor) {
    // Two fixed groups only, so the list group lands at position 2.
    Fill({}, 0);
    TChannel* first = Channel(2, 0);
    TChannel* second = Channel(2, 1);
    channels_.push_back(std::make_unique<TChannel>("Télé & Co", "http://tele.example/"));
    TChannel* third = channels_.back().get();
    g_captionsMade = 0;
    const TChannelBarGroup group =
        model_.AddListGroup("Search Results", 0, true, ListOf({first, second, third}), 0, &CountedName);
    model_.Publish();

    // Adding and publishing the list caption nothing; captions are made only when a row's text is
    // read.
    EXPECT_EQ(g_captionsMade, 0) << "nothing is captioned before it is shown";
    ASSERT_EQ(model_.EntryCount(group), 3);
    const QModelIndex header = model_.GroupIndex(group);
    ASSERT_EQ(model_.rowCount(header), 3);
    EXPECT_EQ(model_.data(header).toString(), "Search Results");
    const std::vector<TChannel*> channels{first, second, third};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex entry = model_.index(row, 0, header);
        EXPECT_EQ(model_.EntryChannel(group, row), channels[static_cast<size_t>(row)]);
        EXPECT_EQ(entry.data().toString(), QString::fromUtf8(channels[static_cast<size_t>(row)]->Name()));
        // Every row of a list group uses the single image index given to AddListGroup.
        EXPECT_EQ(entry.data(TChannelBarModel::ImageRole).toInt(), 0);
        EXPECT_EQ(entry.data(TChannelBarModel::KindRole).toInt(), TChannelBarModel::EntryKind);
        EXPECT_EQ(entry.data(TChannelBarModel::LastEntryRole).toBool(), row == 2);
        EXPECT_TRUE(model_.flags(entry).testFlag(Qt::ItemIsSelectable));
    }
    EXPECT_EQ(model_.EntryCaption(group, 2), QString::fromUtf8("Télé & Co"))
        << "a channel's name is shown as it is";
    // Four calls: one for each of the three DisplayRole reads at 487, plus the EntryCaption at
    // 493. Reads of the other roles and EntryChannel make no caption, and a caption read twice is
    // made twice.
    EXPECT_EQ(g_captionsMade, 4);
    // A row past the end gives a null string and does not call the caption function.
    EXPECT_EQ(model_.EntryCaption(group, 3), QString());
    // A list group's rows come only from its list, so AddEntry is refused.
    EXPECT_FALSE(model_.AddEntry(group, "added", 0, first)) << "the list is the group's whole content";
    EXPECT_EQ(model_.EntryCount(group), 3);
}

// Typing on in the search box hands the results group other channels, often the same ones.
TEST_F(ChannelBarModelTest, ReplacingAListChangesTheRowsOnlyWhenTheChannelsDiffer) {
    Fill({}, 0);
    std::vector<TChannel*> all;
    for (int i = 0; i < 4; ++i) {
        all.push_back(Channel(2, i));
    }
    struct Case {
        const char* name;
        std::vector<int> before;
        // -1 alone means the very same shared pointer that is already shown is handed over again.
        std::vector<int> after; // -1 alone: the very list shown
        bool rowsChange;
    };
    const Case cases[] = {
        {"the very list", {0, 1, 2}, {-1}, false},
        {"an equal list", {0, 1, 2}, {0, 1, 2}, false},
        {"narrowed, order kept", {0, 1, 2, 3}, {0, 2, 3}, true},
        {"to none", {0, 1}, {}, true},
        {"from none", {}, {3, 1}, true},
        {"none to none", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's list group at position 2 and keeps the two fixed groups.
        model_.RemoveGroupsFrom(2);
        std::vector<TChannel*> before;
        for (int i : c.before) {
            before.push_back(all[static_cast<size_t>(i)]);
        }
        TChannelBarList shown = ListOf(before);
        const TChannelBarGroup group = model_.AddListGroup("Search Results", 0, true, shown, 0, &CountedName);
        model_.Publish();
        std::vector<TChannel*> expected = before;
        TChannelBarList next = shown;
        // Any other list is a new vector, even when its content equals the shown one, as in "an
        // equal list".
        if (c.after != std::vector<int>{-1}) {
            expected.clear();
            for (int i : c.after) {
                expected.push_back(all[static_cast<size_t>(i)]);
            }
            next = ListOf(expected);
        }
        QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);

        const TChannelBarGroup replaced = model_.ReplaceList(group, next, &CountedName);
        model_.Publish();

        ASSERT_FALSE(replaced.IsNull());
        EXPECT_EQ(replaced.position, 2);
        // The old handle is refused after the replace even when no row changed.
        EXPECT_FALSE(model_.IsValid(group)) << "the replaced group counts as a new one";
        EXPECT_EQ(model_.GroupCaption(replaced), "Search Results");
        // Rows are removed or inserted only when the channel sequence differs, so an identical
        // pointer and an equal list leave the rows as they were.
        EXPECT_EQ(removed.count() + inserted.count() > 0, c.rowsChange);
        const QModelIndex header = model_.GroupIndex(replaced);
        ASSERT_EQ(model_.rowCount(header), static_cast<int>(expected.size()));
        for (size_t row = 0; row < expected.size(); ++row) {
            EXPECT_EQ(model_.EntryChannel(replaced, static_cast<int>(row)), expected[row]);
            EXPECT_EQ(model_.index(static_cast<int>(row), 0, header).data().toString(),
                      QString::fromUtf8(expected[row]->Name()));
        }
    }
    // A null handle, or a group of plain entries, yields a null handle and leaves the group
    // unchanged.
    EXPECT_TRUE(model_.ReplaceList(TChannelBarGroup{}, ListOf({}), &CountedName).IsNull());
    const TChannelBarGroup entries = model_.AddGroup("Entries", TChannelBarModel::kNoImage, true);
    EXPECT_TRUE(model_.ReplaceList(entries, ListOf({all[0]}), &CountedName).IsNull())
        << "a group of entries is no list group";
    EXPECT_EQ(model_.EntryCount(entries), 0);
}

TEST_F(ChannelBarModelTest, AnotherCaptionOfTheSameChannelsIsShownAtOnce) {
    Fill({}, 0);
    TChannel* channel = Channel(2, 0);
    const TChannelBarList list = ListOf({channel});
    const TChannelBarGroup group = model_.AddListGroup("Results", 0, true, list, 0, &CountedName);
    model_.Publish();
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    // Same list, different caption function: rows stay as they are, one dataChanged is emitted,
    // and the new caption is read without a Publish.
    const TChannelBarGroup replaced = model_.ReplaceList(group, list, &Link);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model_.EntryCaption(replaced, 0), "http://stream.example/");
}

TEST_F(ChannelBarModelTest, RemovingAnEntryOfAListGroupLeavesTheSharedListAlone) {
    Fill({}, 0);
    const std::vector<TChannel*> channels{Channel(2, 0), Channel(2, 1), Channel(2, 2)};
    const TChannelBarList list = ListOf(channels);
    const TChannelBarGroup group = model_.AddListGroup("Results", 0, true, list, 0, &CountedName);
    model_.Publish();

    // Removes only the model's row; the shared vector is const and is not changed.
    ASSERT_TRUE(model_.RemoveEntry(group, 1));
    // After removing row 1 only two rows remain, so row 2 no longer exists.
    EXPECT_FALSE(model_.RemoveEntry(group, 2));

    EXPECT_EQ(*list, channels) << "whoever found the channels still has all of them";
    ASSERT_EQ(model_.EntryCount(group), 2);
    EXPECT_EQ(model_.rowCount(model_.GroupIndex(group)), 2);
    EXPECT_EQ(model_.EntryChannel(group, 0), channels[0]);
    EXPECT_EQ(model_.EntryChannel(group, 1), channels[2]);
}

namespace {
// Stands in for a view's painting, which is asked for as a low-priority event when rows change.
class TPaintStandIn : public QObject {
public:
    explicit TPaintStandIn(std::function<void()> paint) : paint_(std::move(paint)) {}

protected:
    // Every event delivered to the object counts as one painting, whatever its type.
    void customEvent(QEvent* /*event*/) override { paint_(); }

private:
    std::function<void()> paint_;
};
} // namespace

// A search over a large directory finds a list that a tree view takes long to lay out: the user
// sees the first screenful painted before the rest comes.
TEST_F(ChannelBarModelTest, ALongListIsPaintedAScreenfulFirstAndTheRestFollows) {
    Fill({}, 0);
    model_.Publish();
    // The short list is exactly one screenful; the long one needs more than three.
    const int kShortList = TChannelBarModel::kFirstListRows;
    const int kLongList = 3 * TChannelBarModel::kFirstListRows + 5;
    for (const int count : {kShortList, kLongList}) {
        SCOPED_TRACE(count);
        model_.RemoveGroupsFrom(2);
        std::vector<TChannel*> channels;
        for (int i = 0; i < count; ++i) {
            channels.push_back(Channel(2, i));
        }
        const TChannelBarGroup group =
            model_.AddListGroup("Search Results", 0, true, ListOf(channels), 0, &CountedName);
        std::vector<int> rowsAtPaint;
        TPaintStandIn view([&] { rowsAtPaint.push_back(model_.rowCount(model_.GroupIndex(group))); });
        // Each insert posts a low-priority event, so the recorded "painting" runs after the
        // model's normal-priority work that is already queued, the way a view's paint request
        // does.
        const auto paintRequest = QObject::connect(&model_, &QAbstractItemModel::rowsInserted, [&] {
            QCoreApplication::postEvent(&view, new QEvent(QEvent::User), Qt::LowEventPriority);
        });

        // No Publish here: the event loop publishes the list, first a screenful and then the rest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model_.HasUnpublished(); }, 5000));
        // Delivers paint events still queued after the last publication.
        QCoreApplication::processEvents();
        // The lambda holds view and rowsAtPaint by reference, and both end with this iteration;
        // later inserts must not post to them.
        QObject::disconnect(paintRequest);

        ASSERT_FALSE(rowsAtPaint.empty());
        // For the long list of 3 * kFirstListRows + 5 rows, the first painting sees kFirstListRows
        // rows and the last one sees all of them.
        EXPECT_EQ(rowsAtPaint.front(), std::min(count, TChannelBarModel::kFirstListRows))
            << "the first painting shows a screenful";
        EXPECT_EQ(rowsAtPaint.back(), count);
        ASSERT_EQ(model_.rowCount(model_.GroupIndex(group)), count);
        EXPECT_EQ(model_.EntryChannel(group, count - 1), channels.back());
        // Everything was already published by the event loop, so an extra Publish must leave the
        // row count as it is.
        model_.Publish();
        EXPECT_EQ(model_.rowCount(model_.GroupIndex(group)), count) << "nothing is published twice";
    }
}
