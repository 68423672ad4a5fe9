#pragma once

// Checks that the main window and its dialogs are laid out in the direction of the language: in a
// right-to-left language the order of everything is mirrored, while links and addresses still
// read left to right.

#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"
#include "ui/MainForm.h"
#include "ui/PlayerControls.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vistrel::test {

// The horizontal centre of a widget in the coordinates of its window.
inline int CentreX(const QWidget& widget) {
    return widget.mapTo(widget.window(), widget.rect().center()).x();
}

// Each widget stands after the one before it in reading order: further right left to right,
// further left right to left.
inline void ExpectReadingOrder(const std::vector<const QWidget*>& widgets, bool rightToLeft) {
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        SCOPED_TRACE(widgets[i - 1]->objectName().toStdString() + " before " +
                     widgets[i]->objectName().toStdString());
        const int before = CentreX(*widgets[i - 1]);
        const int after = CentreX(*widgets[i]);
        if (rightToLeft) {
            EXPECT_GT(before, after);
        } else {
            EXPECT_LT(before, after);
        }
    }
}

// A link box reads left to right whatever the window's direction, its go button at its right end.
inline void ExpectLeftToRightBox(const QLineEdit& edit) {
    SCOPED_TRACE(edit.objectName().toStdString());
    EXPECT_FALSE(edit.isRightToLeft());
    for (const QToolButton* button : edit.findChildren<const QToolButton*>()) {
        if (button->isVisible()) {
            EXPECT_GT(button->geometry().center().x(), edit.width() / 2)
                << "its button is not at its right end";
        }
    }
}

inline void ExpectMainWindowDirection(TMainForm& window, bool rightToLeft) {
    EXPECT_EQ(QGuiApplication::layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_EQ(window.isRightToLeft(), rightToLeft);
    // The side panel with the channel bar comes first, the player box after it, the splitter's
    // handle between them, none over another.
    ASSERT_EQ(window.cxSplitter1->count(), 2);
    const std::vector<const QWidget*> panes = {window.Panel1, window.cxSplitter1->handle(1), window.gbPlayer};
    ExpectReadingOrder(panes, rightToLeft);
    EXPECT_TRUE(window.cxSplitter1->rect().contains(panes.front()->geometry()));
    EXPECT_TRUE(window.cxSplitter1->rect().contains(panes.back()->geometry()));
    for (std::size_t i = 1; i < panes.size(); ++i) {
        EXPECT_FALSE(panes[i - 1]->geometry().intersects(panes[i]->geometry()))
            << panes[i - 1]->objectName().toStdString() << " and " << panes[i]->objectName().toStdString()
            << " overlap";
    }
    // The channel bar paints its rows in the direction it has.
    EXPECT_EQ(window.ChannelsBar->isRightToLeft(), rightToLeft);

    // The tool bar's items in their order, the first one at the leading end.
    std::vector<const QWidget*> items;
    for (QAction* action : window.barMainToolbar->actions()) {
        const QWidget* item = window.barMainToolbar->widgetForAction(action);
        if (action->isVisible() && !action->isSeparator() && item != nullptr && item->isVisible()) {
            items.push_back(item);
        }
    }
    ASSERT_GE(items.size(), 3u);
    ExpectReadingOrder(items, rightToLeft);

    // The menu bar's menus likewise.
    QMenuBar* menus = window.menuBar();
    std::vector<int> menuCentres;
    for (QAction* action : menus->actions()) {
        if (action->isVisible()) {
            menuCentres.push_back(menus->actionGeometry(action).center().x());
        }
    }
    ASSERT_GE(menuCentres.size(), 2u);
    for (std::size_t i = 1; i < menuCentres.size(); ++i) {
        EXPECT_EQ(menuCentres[i - 1] > menuCentres[i], rightToLeft) << "menu " << i;
    }

    ExpectLeftToRightBox(*window.edtMediaSource);
}

inline void ExpectDialogsDirection(TMainForm& window, bool rightToLeft) {
    TfrmAddChannel dialog(&window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.isRightToLeft(), rightToLeft);
    const auto* add = dialog.findChild<QPushButton*>("btnAdd");
    const auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(cancel, nullptr);
    ExpectReadingOrder({add, static_cast<const QWidget*>(cancel)}, rightToLeft);
    // The channel's name is text of the language; its link is not.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edtName")->isRightToLeft(), rightToLeft);
    ExpectLeftToRightBox(*dialog.findChild<QLineEdit*>("edtLink"));
    dialog.close();

    // The player's strip: play and stop at the leading end, full screen at the other.
    TPlayerControls controls;
    controls.resize(300, controls.sizeHint().height());
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    ExpectReadingOrder({controls.findChild<QWidget*>("btnPlayPause"), controls.findChild<QWidget*>("btnStop"),
                        controls.findChild<QWidget*>("btnMute"),
                        controls.findChild<QWidget*>("btnFullScreen")},
                       rightToLeft);
}

} // namespace vistrel::test
