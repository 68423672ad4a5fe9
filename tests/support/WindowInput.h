#pragma once

// Input as a person gives it: every click and key goes to the top-level window, and Qt finds the
// widget under the mouse or with the focus, just as it does for the windowing system's events.
// Sending events straight to a child widget would skip that step, and with it the faults in it.

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vistrel::test {

// The native window that shows the widget (for a menu, the menu's own pop-up window).
inline QWindow* WindowOf(const QWidget& widget) {
    return widget.window()->windowHandle();
}

// A point of the widget in the coordinates of its window.
inline QPoint InWindow(const QWidget& widget, const QPoint& point) {
    return widget.mapTo(widget.window(), point);
}

inline void MouseClick(const QWidget& widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(WindowOf(widget), button, modifiers, InWindow(widget, point));
}

inline void MouseClick(const QWidget& widget, Qt::MouseButton button = Qt::LeftButton) {
    MouseClick(widget, widget.rect().center(), button);
}

inline void MousePress(const QWidget& widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(WindowOf(widget), button, Qt::NoModifier, InWindow(widget, point));
}

inline void MouseRelease(const QWidget& widget, const QPoint& point,
                         Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(WindowOf(widget), button, Qt::NoModifier, InWindow(widget, point));
}

inline void MouseDoubleClick(const QWidget& widget, const QPoint& point) {
    QTest::mouseDClick(WindowOf(widget), Qt::LeftButton, Qt::NoModifier, InWindow(widget, point));
}

inline void MouseMove(const QWidget& widget, const QPoint& point) {
    QTest::mouseMove(WindowOf(widget), InWindow(widget, point));
}

// Keys go to whatever has the keyboard focus in the window.
inline void KeyClick(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.window()->windowHandle(), key, modifiers);
}

// Qt Test types a text into a widget only; through a window it goes key by key (ASCII, a line
// break as Enter).
inline void KeyClicks(QWidget& window, const QString& text) {
    for (QChar character : text) {
        if (character == QLatin1Char('\n')) {
            KeyClick(window, Qt::Key_Return);
        } else {
            QTest::keyClick(window.window()->windowHandle(), character.toLatin1());
        }
    }
}

// Clicks an item of a menu that has opened, once its window is on the screen.
inline bool ChooseFromMenu(QMenu& menu, QAction& action) {
    if (!QTest::qWaitFor([&] { return menu.isVisible(); }, 5000) || !QTest::qWaitForWindowExposed(&menu)) {
        return false;
    }
    MouseClick(menu, menu.actionGeometry(&action).center());
    return true;
}

} // namespace vistrel::test
