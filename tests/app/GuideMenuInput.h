#pragma once

// Choosing from the main window's menu bar, and adding a TV guide through it, as a person does.

#include "support/WindowInput.h"
#include "ui/AddGuideDialog.h"
#include "ui/GuideWindowPart.h"
#include "ui/MainForm.h"

#include "app/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace vistrel::test {

// Opens the named menu of the menu bar with the mouse and chooses the action from it.
inline void ChooseFromMenuBar(TMainForm& window, const char* menuName, QAction* action) {
    QMenuBar* bar = window.menuBar();
    auto* menu = window.findChild<QMenu*>(menuName);
    MouseClick(*bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(ChooseFromMenu(*menu, *action));
}

// Adds the guide through File > Add TV Guide..., typing its path.
inline void AddGuideThroughMenu(TMainForm& window, const std::string& path) {
    bool typed = false;
    auto answering = WhenReady([&] {
        auto* dialog = qobject_cast<TAddGuideDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        MouseClick(*dialog->edtSource);
        KeyClicks(*dialog, QString::fromStdString(path));
        KeyClick(*dialog, Qt::Key_Return);
        typed = true;
        return true;
    });
    ChooseFromMenuBar(window, "dxBarSubItem1", window.Guide->actAddGuide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed; }, 20000));
}

} // namespace vistrel::test
