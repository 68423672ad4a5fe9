/*
 * Drives a TChannelBar through its viewport the way a person would, with mouse clicks, key
 * presses, context-menu requests, drag events and accessibility queries, and checks what it
 * reports. The fixture builds two fixed groups and two directory groups over channels it owns,
 * then waits until the bar's model shows all four rows. Each test clicks or types, then compares
 * the bar's signals and query methods (EntryClicked, ContextMenuRequested, HitTest, SelectedEntry,
 * ActiveGroup) with the expected group and entry. ClickRecorder collects EntryClicked payloads for
 * one test's length. A last test builds its own bar of a thousand groups to exercise typed-prefix
 * search.
 */
#include "support/WindowInput.h"
#include "ui/ChannelBar.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vistrel;
using vistrel::test::KeyClick;
using vistrel::test::MouseClick;

namespace {

// The channels the bar reported as clicked, in order.
class ClickRecorder {
public:
    // The lambda is bound to context_, so the connection ends when the recorder is destroyed and
    // never writes into a dead vector.
    explicit ClickRecorder(TChannelBar& bar) {
        QObject::connect(&bar, &TChannelBar::EntryClicked, &context_,
                         [this](TChannel* channel) { channels_.push_back(channel); });
    }
    int count() const { return static_cast<int>(channels_.size()); }
    void clear() { channels_.clear(); }
    // Uses vector::at, so asking for a click that never came throws instead of reading past the
    // end.
    const TChannel* at(int i) const { return channels_.at(static_cast<size_t>(i)); }

private:
    QObject context_;
    std::vector<const TChannel*> channels_;
};

// A bar filled the way the main window fills it: the two fixed groups, then directory groups.
class ChannelBarTest : public testing::Test {
protected:
    // Groups are added in the order of their model rows: rows 0 and 1 are the fixed groups, which
    // later tests rely on when they hide row 0 or remove groups from position 2.
    void SetUp() override {
        // The bar keeps raw pointers into channels_, so the vector must not reallocate; 64 covers
        // the eight entries made here plus the few that tests add later.
        channels_.reserve(64);
        mine_ = bar_.AddGroup("My Channels", ChannelBarImage::Person);
        favorites_ = bar_.AddGroup("My Favorites", ChannelBarImage::Heart);
        AddEntries(mine_, {"Home Cam"});
        AddEntries(favorites_, {"Arte", "BBC One"});
        // Only france_ is created open; tom_ is created closed, and the tests treat mine_ and
        // favorites_ as closed until they open them.
        france_ = bar_.AddGroup("France (3)", TChannelBar::kNoImage, true);
        AddEntries(france_, {"TF1", "France 2", "M6"});
        // The caption doubles the ampersand; tests expect screen readers and hints to show it with
        // one.
        tom_ = bar_.AddGroup("Tom && Jerry (2)", TChannelBar::kNoImage, false);
        AddEntries(tom_, {"Cartoons && Co", "Retro"});
        bar_.resize(240, 420);
        bar_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar_));
        // The row count is polled because the fill may reach the model only after AddGroup
        // returns; four rows mean every group is in place before a test starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar_.model()->rowCount() == 4; }, 5000));
    }

    // ASSERT_TRUE inside a void helper returns from this helper only, not from the calling test.
    void AddEntries(TChannelBarGroup group, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            channels_.emplace_back(name, "http://stream.example/");
            ASSERT_TRUE(bar_.AddEntry(group, name, ChannelBarImage::Monitor, &channels_.back()));
        }
    }

    // Scrolls first so the row is on screen; visualRect gives viewport coordinates, the space the
    // mouse helpers send events in.
    QPoint CenterOf(const QModelIndex& index) {
        bar_.scrollTo(index);
        return bar_.visualRect(index).center();
    }

    // Clicks and keys reach the bar through its window, as a person's do.
    void Click(const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton) {
        MouseClick(*bar_.viewport(), CenterOf(index), button);
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        KeyClick(bar_, static_cast<Qt::Key>(key), modifiers);
    }

    std::vector<TChannel> channels_;
    // Declared after channels_, so it is destroyed first and never outlives the channels it points
    // to.
    TChannelBar bar_;
    TChannelBarGroup mine_, favorites_, france_, tom_;
};

} // namespace

// Besides the single report, each click must make the case's group active and its entry that
// group's selection.
TEST_F(ChannelBarTest, AClickOnAnEntryReportsExactlyItsChannel) {
    struct Case {
        const TChannelBarGroup* group;
        int entry;
        const char* name;
    };
    const Case cases[] = {
        {&mine_, 0, "Home Cam"}, {&favorites_, 1, "BBC One"},  {&france_, 0, "TF1"},
        {&france_, 2, "M6"},     {&tom_, 0, "Cartoons && Co"},
    };
    // Rows are clickable only while drawn, so every group the cases use besides france_ is opened
    // first.
    for (const TChannelBarGroup* group : {&mine_, &favorites_, &tom_}) {
        bar_.SetGroupExpanded(*group, true);
    }
    ClickRecorder clicked(bar_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        const TChannelBarGroup group = *c.group;
        Click(bar_.EntryIndex(group, c.entry));
        ASSERT_EQ(clicked.count(), 1);
        const TChannel* channel = clicked.at(0);
        // The reported pointer must be the very one stored with the entry, not merely a channel
        // with the same name.
        EXPECT_EQ(channel, bar_.EntryChannel(group, c.entry));
        EXPECT_EQ(channel->Name(), c.name);
        EXPECT_EQ(bar_.ActiveGroup(), group);
        EXPECT_EQ(bar_.SelectedEntry(group), c.entry);
    }
}

// A double-click must play once; right and middle clicks on France 2 must neither play nor move
// the selection away from TF1.
TEST_F(ChannelBarTest, ADoubleClickPlaysOnceAndOtherButtonsNotAtAll) {
    ClickRecorder clicked(bar_);
    const QModelIndex tf1 = bar_.EntryIndex(france_, 0);
    // A double-click reaches the bar as press, release, press, double-click, release.
    test::MouseDoubleClick(*bar_.viewport(), CenterOf(tf1));
    EXPECT_EQ(clicked.count(), 1);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Click(bar_.EntryIndex(france_, 1), button);
    }
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(bar_.SelectedEntry(france_), 0);

    // A press on one entry and a release on the next is no click. The mouse slips over the border
    // by less than a drag's distance: a longer way would drag the entry.
    const QRect pressed = bar_.visualRect(bar_.EntryIndex(france_, 1));
    const QRect released = bar_.visualRect(bar_.EntryIndex(france_, 2));
    // With adjacent rows the press sits 2 px above the border and the release 2 px below it, a way
    // of about 5 px; the assertion keeps that under the drag threshold, so the test checks a
    // slipped click and not a drag.
    ASSERT_LT(released.top() + 2 - (pressed.bottom() - 2), QApplication::startDragDistance());
    test::MousePress(*bar_.viewport(), QPoint(pressed.center().x(), pressed.bottom() - 2));
    test::MouseRelease(*bar_.viewport(), QPoint(released.center().x(), released.top() + 2));
    // Still one: only the double-click above counted.
    EXPECT_EQ(clicked.count(), 1);
}

// Selection is per group: a second click within france_ moves its selection, a click in favorites_
// adds a second one, and untouched groups report -1.
TEST_F(ChannelBarTest, EachGroupKeepsOneSelectedEntry) {
    bar_.SetGroupExpanded(favorites_, true);
    Click(bar_.EntryIndex(france_, 0));
    Click(bar_.EntryIndex(france_, 2));
    Click(bar_.EntryIndex(favorites_, 1));

    EXPECT_EQ(bar_.SelectedEntry(france_), 2);
    EXPECT_EQ(bar_.SelectedEntry(favorites_), 1);
    EXPECT_EQ(bar_.SelectedEntry(mine_), -1);
    EXPECT_EQ(bar_.SelectedEntry(tom_), -1);
    EXPECT_EQ(bar_.ActiveGroup(), favorites_);
    // Two selected rows in the view, one for each group that has a selection.
    EXPECT_EQ(bar_.selectionModel()->selectedIndexes().size(), 2);

    // Removing the selected entry leaves its group without one; the others keep theirs.
    ASSERT_TRUE(bar_.RemoveEntry(favorites_, 1));
    EXPECT_EQ(bar_.SelectedEntry(favorites_), -1);
    EXPECT_EQ(bar_.SelectedEntry(france_), 2);
    ASSERT_TRUE(bar_.RemoveEntry(france_, 0));
    // After TF1 goes, M6 shifts from position 2 to 1 and its selection goes with it.
    EXPECT_EQ(bar_.SelectedEntry(france_), 1) << "the selection follows its entry";

    EXPECT_TRUE(bar_.SelectEntry(france_, -1));
    EXPECT_EQ(bar_.SelectedEntry(france_), -1);
    // france_ now holds two entries, so position 2 is out of range and is refused, while -1 above
    // was accepted as clearing.
    EXPECT_FALSE(bar_.SelectEntry(france_, 2));
    // A default-made group handle names no group and is refused.
    EXPECT_FALSE(bar_.SelectEntry(TChannelBarGroup{}, 0));

    // Select all (Ctrl+A) must not break the one-per-group rule.
    Key(Qt::Key_A, Qt::ControlModifier);
    // No group has a selection left here, so Ctrl+A must leave the view with none.
    EXPECT_EQ(bar_.selectionModel()->selectedIndexes().size(), 0);
}

// Each way of toggling a header is tried twice, open then closed, so every case starts from tom_
// closed as SetUp leaves it.
TEST_F(ChannelBarTest, GroupsFoldAndUnfoldFromTheirHeader) {
    struct Case {
        const char* name;
        int key; // 0: a click on the header
    };
    const Case cases[] = {
        {"click", 0}, {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    ClickRecorder clicked(bar_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex header = bar_.GroupIndex(tom_);
        ASSERT_FALSE(bar_.isExpanded(header));
        for (bool expectExpanded : {true, false}) {
            if (c.key == 0) {
                Click(header);
            } else {
                // Keys act on the current index, so the header is made current before the key is
                // sent.
                bar_.setCurrentIndex(header);
                Key(c.key);
            }
            EXPECT_EQ(bar_.isExpanded(header), expectExpanded);
            EXPECT_EQ(bar_.IsGroupExpanded(tom_), expectExpanded);
            EXPECT_EQ(bar_.visualRect(bar_.EntryIndex(tom_, 1)).isValid(), expectExpanded)
                << "the entries are drawn only while the group is open";
        }
    }
    EXPECT_EQ(clicked.count(), 0) << "a header is no channel";
}

// Starting on the france_ header, Down walks its entries, and Return or Space plays the current
// entry and selects it.
TEST_F(ChannelBarTest, KeyboardMovesBetweenEntriesAndActivatesLikeAClick) {
    ClickRecorder clicked(bar_);
    bar_.setCurrentIndex(bar_.GroupIndex(france_));
    Key(Qt::Key_Down);
    EXPECT_EQ(bar_.currentIndex(), bar_.EntryIndex(france_, 0));
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0)->Name(), "France 2");
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1)->Name(), "M6");
    EXPECT_EQ(bar_.SelectedEntry(france_), 2);

    // Past the last entry the next group's header follows; the collapsed group's entries are skipped.
    Key(Qt::Key_Down);
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(tom_));
    // tom_ is closed and last, so nothing lies below its header and Down stays put.
    Key(Qt::Key_Down);
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(tom_));
    // Up twice from the tom_ header: first M6, then France 2.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(bar_.currentIndex(), bar_.EntryIndex(france_, 1));
    EXPECT_EQ(clicked.count(), 2) << "moving alone activates nothing";
}

TEST_F(ChannelBarTest, RightClickAsksForTheMenuAndTheHitTestNamesEntryAndGroup) {
    bar_.SetGroupExpanded(favorites_, true);
    ClickRecorder clicked(bar_);
    // QSignalSpy keeps each emission's arguments; argument 0 is the point the menu was asked for.
    QSignalSpy menu(&bar_, &TChannelBar::ContextMenuRequested);
    struct Case {
        const char* name;
        QModelIndex index;
        TChannelBarGroup group;
        int entry;
    };
    const Case cases[] = {
        {"favourite entry", bar_.EntryIndex(favorites_, 1), favorites_, 1},
        {"directory entry", bar_.EntryIndex(france_, 2), france_, 2},
        {"group header", bar_.GroupIndex(france_), france_, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu.clear();
        const QPoint point = CenterOf(c.index);
        Click(c.index, Qt::RightButton);
        ASSERT_EQ(menu.count(), 1);
        const QPoint asked = menu[0][0].toPoint();
        // The point arrives in the same viewport coordinates CenterOf produced, so it can be
        // handed straight to HitTest.
        EXPECT_EQ(asked, point);
        const TChannelBarHit hit = bar_.HitTest(asked);
        EXPECT_EQ(hit.group, c.group);
        EXPECT_EQ(hit.entry, c.entry);
        // A header hit names its group with entry -1 and no channel.
        EXPECT_EQ(hit.channel, c.entry >= 0 ? bar_.EntryChannel(c.group, c.entry) : nullptr);
    }
    EXPECT_EQ(clicked.count(), 0) << "the right button does not play";
    EXPECT_EQ(bar_.SelectedEntry(favorites_), -1) << "the window decides what a right click selects";

    const QRect header = bar_.visualRect(bar_.GroupIndex(france_));
    // One pixel below a header's top lies in the spacing above the row, which HitTest assigns to
    // no group.
    EXPECT_TRUE(bar_.HitTest(QPoint(header.center().x(), header.top() + 1)).group.IsNull())
        << "the gap between groups belongs to none";
    EXPECT_TRUE(bar_.HitTest(QPoint(2, header.center().y())).group.IsNull()) << "nor does the margin";
    // Near the viewport's bottom edge, below the last row, nothing is hit either.
    EXPECT_TRUE(bar_.HitTest(QPoint(100, bar_.viewport()->height() - 2)).group.IsNull());

    // The menu key asks for the menu of the entry that has the keyboard focus. The windowing
    // system turns the key into a request to the window, which Qt Test cannot type.
    menu.clear();
    bar_.setCurrentIndex(bar_.EntryIndex(favorites_, 0));
    // The event's own position (1, 1) is not what is expected back; the reported point must hit
    // the current entry, favorites_ entry 0.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), bar_.mapToGlobal(QPoint(1, 1)));
    // Sent to the QWindow so the request travels from window to widget as a platform request does.
    QApplication::sendEvent(bar_.windowHandle(), &key);
    ASSERT_EQ(menu.count(), 1);
    const TChannelBarHit hit = bar_.HitTest(menu[0][0].toPoint());
    EXPECT_EQ(hit.group, favorites_);
    EXPECT_EQ(hit.entry, 0);
}

TEST_F(ChannelBarTest, HiddenGroupsAreNeitherDrawnNorHit) {
    const QModelIndex franceHeader = bar_.GroupIndex(france_);
    // Measured before hiding, to show the rows below move up and later return to the same place.
    const int franceTop = bar_.visualRect(franceHeader).top();
    bar_.SetGroupVisible(mine_, false);
    EXPECT_FALSE(bar_.IsGroupVisible(mine_));
    // mine_ is model row 0, since SetUp added it first.
    EXPECT_TRUE(bar_.isRowHidden(0, QModelIndex()));
    EXPECT_LT(bar_.visualRect(franceHeader).top(), franceTop) << "the groups below move up";
    // The point where the france_ header now sits must not resolve to the hidden group.
    EXPECT_NE(bar_.HitTest(bar_.visualRect(franceHeader).center()).group, mine_);

    // A group hidden before it is shown stays hidden when the fill is published.
    const TChannelBarGroup late = bar_.AddGroup("Late (0)");
    bar_.SetGroupVisible(late, false);
    // Publish pushes the pending group into the model, and the hidden state set before must carry
    // over to its row.
    bar_.Publish();
    EXPECT_TRUE(bar_.isRowHidden(bar_.GroupPosition(late), QModelIndex()));

    bar_.SetGroupVisible(mine_, true);
    EXPECT_FALSE(bar_.isRowHidden(0, QModelIndex()));
    // Showing mine_ again puts the france_ header back exactly at its first position.
    EXPECT_EQ(bar_.visualRect(franceHeader).top(), franceTop);
}

TEST_F(ChannelBarTest, EntriesAddedLaterAppearInTheirGroup) {
    // The user adds a channel and a favourite while the bar is shown: one open group, one closed.
    bar_.SetGroupExpanded(favorites_, true);
    // Created open and published at once, so its row exists and is expanded before any entry
    // arrives.
    const TChannelBarGroup empty = bar_.AddGroup("New Category", TChannelBar::kNoImage, true);
    bar_.Publish();
    ASSERT_TRUE(bar_.isExpanded(bar_.GroupIndex(empty)));
    AddEntries(empty, {"First"});
    AddEntries(favorites_, {"Added Favourite"});
    AddEntries(mine_, {"Added Own"});
    // Entries reach the model later than AddEntry returns, so the count under the new group is
    // polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_.model()->rowCount(bar_.GroupIndex(empty)) == 1; }, 5000));

    ClickRecorder clicked(bar_);
    Click(bar_.EntryIndex(empty, 0));
    // favorites_ already held Arte and BBC One, so the added favourite sits at position 2.
    Click(bar_.EntryIndex(favorites_, 2));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0)->Name(), "First");
    EXPECT_EQ(clicked.at(1)->Name(), "Added Favourite");
    EXPECT_FALSE(bar_.visualRect(bar_.EntryIndex(mine_, 1)).isValid()) << "a closed group stays closed";
    // The entry exists in the closed group even though its row is not drawn.
    EXPECT_EQ(bar_.EntryCount(mine_), 2);
}

TEST_F(ChannelBarTest, ClearingTheDirectoryKeepsTheFixedGroupsAndTheStoredImages) {
    // AddImage returns the id of the stored image; the first one added is expected to take
    // FirstCountryFlag.
    const int flag = bar_.AddImage(QPixmap(":/vistrel/flags/fr.png"));
    ASSERT_EQ(flag, ChannelBarImage::FirstCountryFlag);
    const TChannelBarGroup flagged = bar_.AddGroup("Flagged (0)", flag, true);
    Click(bar_.EntryIndex(france_, 1));
    ASSERT_EQ(bar_.ActiveGroup(), france_);

    // Removes every group from position 2 on: france_, tom_ and flagged, leaving the two fixed
    // groups.
    bar_.RemoveGroupsFrom(2);
    // Drops the flag image and keeps only the images with ids below FirstCountryFlag.
    bar_.TruncateImages(ChannelBarImage::FirstCountryFlag);

    EXPECT_EQ(bar_.GroupCount(), 2);
    EXPECT_EQ(bar_.model()->rowCount(), 2);
    EXPECT_EQ(bar_.Images().Count(), 4);
    EXPECT_EQ(bar_.GroupPosition(flagged), -1);
    EXPECT_TRUE(bar_.ActiveGroup().IsNull()) << "the active group went with the directory";
    EXPECT_EQ(bar_.EntryCount(mine_), 1);
    EXPECT_EQ(bar_.EntryCount(favorites_), 2);
    EXPECT_EQ(bar_.GroupCaption(favorites_), "My Favorites");

    // A fill after the clear: search results, open, with the standard entry image.
    const TChannelBarGroup results = bar_.AddGroup("Search Results", ChannelBarImage::Monitor, true);
    // Still within the 64 reserved in SetUp, so earlier entries' pointers stay valid.
    channels_.emplace_back("Found", "http://stream.example/");
    bar_.AddEntry(results, "Found", ChannelBarImage::Monitor, &channels_.back());
    // Three rows: the two fixed groups and the results group.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_.model()->rowCount() == 3; }, 5000));
    EXPECT_TRUE(bar_.isExpanded(bar_.GroupIndex(results)));
    ClickRecorder clicked(bar_);
    Click(bar_.EntryIndex(results, 0));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0)->Name(), "Found");
}

// Group captions must reach screen readers as shown, a doubled ampersand read as one, while entry
// names are read with both ampersands as stored.
TEST_F(ChannelBarTest, ScreenReadersReadTheShownCaptions) {
    bar_.SetGroupExpanded(tom_, true);
    // Publish so the opened tom_ and its entries are in the model before the accessible children
    // are read.
    bar_.Publish();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&bar_);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < view->childCount(); ++i) {
        // child() may return null for an index; such children are skipped.
        if (QAccessibleInterface* child = view->child(i)) {
            names.push_back(child->text(QAccessible::Name).toStdString());
        }
    }
    for (const char* expected : {"My Channels", "My Favorites", "France (3)", "TF1", "M6", "Tom & Jerry (2)",
                                 "Cartoons && Co", "Retro"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    // The raw caption with two ampersands must not be read, and the entry name must not lose one.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Tom && Jerry (2)"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Cartoons & Co"), names.end());

    // A screen reader asks again once the bar has laid itself out.
    bar_.SetGroupVisible(tom_, false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < view->childCount(); ++i) {
                QAccessibleInterface* child = view->child(i);
                // A null child counts as an empty name, which matches neither hidden caption.
                const QString name = child != nullptr ? child->text(QAccessible::Name) : QString();
                if (name == "Tom & Jerry (2)" || name == "Retro") {
                    return false;
                }
            }
            return true;
        },
        5000))
        << "hidden groups are not read";
}

// Each entry hint is the entry's name, a newline and its group's shown caption; a header's hint is
// its caption alone. Captions lose one ampersand of each pair, entry names keep both.
TEST_F(ChannelBarTest, HintsNameTheGroupAndTheEntry) {
    struct Case {
        const char* name;
        QModelIndex index;
        QString hint;
    };
    bar_.SetGroupExpanded(tom_, true);
    // Hints show in the active window only.
    bar_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar_));
    const Case cases[] = {
        {"entry", bar_.EntryIndex(france_, 1), "France 2\nFrance (3)"},
        {"entry with ampersands", bar_.EntryIndex(tom_, 0), "Cartoons && Co\nTom & Jerry (2)"},
        {"header", bar_.GroupIndex(tom_), "Tom & Jerry (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mouse rests on the row.
        test::MouseMove(*bar_.viewport(), CenterOf(c.index));
        // The hint appears after a delay, so visibility and text are polled together; on failure
        // the message shows whatever text was up.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.hint; }, 5000))
            << QToolTip::text().toStdString();
        // Hidden so the next case waits for its own hint and not this one still showing.
        QToolTip::hideText();
    }
}

// Drops start off on both bar and viewport; then drops are forced on at the viewport so events
// reach the bar's handlers, which must still refuse every enter, move and drop, for copy and move,
// over an entry and a header.
TEST_F(ChannelBarTest, NothingIsEverDroppedOnTheBar) {
    QMimeData mime;
    mime.setText("Arte");
    EXPECT_FALSE(bar_.acceptDrops());
    EXPECT_FALSE(bar_.viewport()->acceptDrops());
    // The bar's own handlers refuse too, should a drop ever reach them.
    for (bool forced : {false, true}) {
        bar_.viewport()->setAcceptDrops(forced);
        for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction}) {
            for (const QModelIndex& target : {bar_.EntryIndex(france_, 1), bar_.GroupIndex(tom_)}) {
                SCOPED_TRACE(testing::Message() << "forced " << forced << " action " << action);
                const QPoint point = CenterOf(target);
                QDragEnterEvent enter(point, action, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar_.viewport(), &enter);
                EXPECT_FALSE(enter.isAccepted());
                if (forced) {
                    // When forced, the refusal must also set the proposed action to IgnoreAction.
                    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction) << "the bar's handler refused it";
                }
                QDragMoveEvent move(point, action, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar_.viewport(), &move);
                EXPECT_FALSE(move.isAccepted());
                QDropEvent drop(QPointF(point), action, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar_.viewport(), &drop);
                EXPECT_FALSE(drop.isAccepted());
            }
        }
    }
    // The counts match SetUp, so no drag event changed the bar.
    EXPECT_EQ(bar_.EntryCount(france_), 3);
    EXPECT_EQ(bar_.EntryCount(tom_), 2);
    EXPECT_EQ(bar_.GroupCount(), 4);
    EXPECT_EQ(bar_.model()->rowCount(), 4);
}

TEST_F(ChannelBarTest, HomeEndLeftAndRightMoveBetweenGroupsAndFoldThem) {
    // The bar gets the focus as a person gives it, with a click on a header (which opens it).
    bar_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar_));
    Click(bar_.GroupIndex(favorites_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_.hasFocus(); }, 5000));
    ASSERT_TRUE(bar_.IsGroupExpanded(favorites_));
    // tom_ is opened so End must pass over its entries and still stop at its header.
    bar_.SetGroupExpanded(tom_, true);

    Key(Qt::Key_End);
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(tom_)) << "the last group, not its last entry";
    Key(Qt::Key_Home);
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(mine_));
    // Right on a closed header opens it; the second Right must leave it open.
    Key(Qt::Key_Right);
    EXPECT_TRUE(bar_.IsGroupExpanded(mine_));
    Key(Qt::Key_Right);
    EXPECT_TRUE(bar_.IsGroupExpanded(mine_)) << "Right opens, it never closes";
    // Left closes the header's group; a second Left on a closed header leaves it closed.
    Key(Qt::Key_Left);
    EXPECT_FALSE(bar_.IsGroupExpanded(mine_));
    Key(Qt::Key_Left);
    EXPECT_FALSE(bar_.IsGroupExpanded(mine_));

    // Left on an entry closes its group and goes to the group's header.
    bar_.setCurrentIndex(bar_.EntryIndex(france_, 1));
    Key(Qt::Key_Left);
    EXPECT_FALSE(bar_.IsGroupExpanded(france_));
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(france_));

    // A hidden first group is passed over.
    bar_.SetGroupVisible(mine_, false);
    Key(Qt::Key_Home);
    EXPECT_EQ(bar_.currentIndex(), bar_.GroupIndex(favorites_));
}

// Typed letters move to the next row after the current one whose shown text starts with them, case
// aside, and entries of an open group are searched along with headers.
TEST(ChannelBarKeyboardSearch, TypedLettersJumpToTheNextGroupOrEntryOfAnOpenGroup) {
    // A directory's worth of groups, most of them alike at the start.
    TChannelBar bar;
    // Fixed in size after construction, so the addresses passed to AddEntry stay valid.
    std::vector<TChannel> channels{{"Tagesschau", "http://stream.example/1"}, {"NPO 1", "http://stream.example/2"}, {"NPO 2", "http://stream.example/3"}};
    constexpr int kGroups = 1000;
    std::vector<TChannelBarGroup> groups;
    for (int number = 0; number < kGroups; ++number) {
        // Numbers are padded to four digits, so 7 becomes Group 0007 (1) and the last is Group
        // 0999 (1).
        groups.push_back(bar.AddGroup(QStringLiteral("Group %1 (1)").arg(number, 4, 10, QLatin1Char('0'))));
    }
    const TChannelBarGroup dutch = bar.AddGroup("Netherlands (pluto) (2)");
    // Only samsung is open, so its Tagesschau entry is the one a typed t is expected to reach.
    const TChannelBarGroup samsung = bar.AddGroup("Netherlands (samsung) (1)", TChannelBar::kNoImage, true);
    const TChannelBarGroup zulu = bar.AddGroup("Zulu && Co (1)");
    bar.AddEntry(dutch, "NPO 1", ChannelBarImage::Monitor, &channels[1]);
    bar.AddEntry(dutch, "NPO 2", ChannelBarImage::Monitor, &channels[2]);
    bar.AddEntry(samsung, "Tagesschau", ChannelBarImage::Monitor, &channels[0]);
    bar.resize(240, 420);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Publish brings all 1003 groups into the model before the click and the search.
    bar.Publish();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    // A click on the first header gives the bar focus so typed keys reach it, and starts the
    // search from the top.
    MouseClick(*bar.viewport(), bar.visualRect(bar.GroupIndex(groups[0])).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.hasFocus(); }, 5000));

    struct Step {
        const char* typed;
        QModelIndex expected;
    };
    // Each step waits until the typed prefix is forgotten, as a person pausing between words.
    const Step steps[] = {
        {"net", bar.GroupIndex(dutch)},
        {"net", bar.GroupIndex(samsung)},  // the next one that starts with it
        {"t", bar.EntryIndex(samsung, 0)}, // an entry of the open group
        {"z", bar.GroupIndex(zulu)},       // shown with one "&", found with it
        {"group 0999", bar.GroupIndex(groups[999])},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        test::KeyClicks(bar, QString::fromLatin1(step.typed));
        EXPECT_EQ(bar.currentIndex(), step.expected) << bar.currentIndex().data().toString().toStdString();
    }
}
