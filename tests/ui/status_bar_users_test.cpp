/*
 * Tests TStatusBarUsers, which lets several parts of a window share one status bar. Each part
 * registers its widgets with Add and gets back an id, and SetBusy marks that part busy or idle.
 * The checks show that only the widgets of busy parts are visible, and that the bar hides once no
 * part is busy and no message shows.
 */
#include "ui/StatusBarUsers.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vistrel;

namespace {

// A window whose status bar serves two parts, as a channel check and a guide update share the
// main window's.
class StatusBarUsersTest : public testing::Test {
protected:
    // window_ is declared before users_, so it already exists when users_ takes its status bar.
    // The central widget and both parts are set up before the window is shown.
    StatusBarUsersTest() : users_(*window_.statusBar()) {
        window_.setCentralWidget(new QLabel("picture"));
        first_ = users_.Add({new QLabel("Checking channels"), new QLabel("first progress")});
        second_ = users_.Add({new QLabel("Updating the TV guide")});
        window_.show();
    }

    bool BarShown() { return window_.statusBar()->isVisible(); }
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        // Labels are gathered in findChildren order, and the expected vectors follow that order.
        for (QLabel* label : window_.statusBar()->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts.push_back(label->text().toStdString());
            }
        }
        return texts;
    }

    QMainWindow window_;
    TStatusBarUsers users_;
    int first_ = -1;
    int second_ = -1;
};

} // namespace

TEST_F(StatusBarUsersTest, EachPartShowsOnlyItsOwnWidgetsAndTheBarGoesWhenNoneIsBusy) {
    EXPECT_FALSE(BarShown()) << "nothing to show at first";

    users_.SetBusy(second_, true);
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Updating the TV guide"})
        << "another part's progress stays hidden";

    users_.SetBusy(first_, true);
    users_.SetBusy(second_, false);
    EXPECT_TRUE(BarShown()) << "the first part is still busy";
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Checking channels", "first progress"}));

    // A message keeps the bar after its part is done, and does not hide a busy part's widgets.
    window_.statusBar()->showMessage("Channels that do not play: 0 of 2", 100);
    users_.SetBusy(second_, true);
    users_.SetBusy(first_, false);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Updating the TV guide"});
    users_.SetBusy(second_, false);
    EXPECT_TRUE(BarShown()) << "the message still shows";
    // The message was given a 100 ms timeout; the wait allows up to 5000 ms for the message to
    // expire and the bar to hide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !BarShown(); }, 5000)) << "the bar goes with the message";
    EXPECT_FALSE(users_.IsBusy(first_));
}
