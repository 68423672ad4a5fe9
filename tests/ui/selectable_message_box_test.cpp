/*
 * Checks that ShowSelectableMessageBox shows its text as selectable plain text under two widget
 * styles. A zero-delay timer, queued before the call, inspects the modal box: it clicks into the
 * label, selects everything with Ctrl+A, copies with Ctrl+C and closes the box with Escape. What
 * the timer records, captured by reference, is asserted once the call returns. The application
 * style is switched on each pass of the loop and restored at the end.
 */
#include "ui/SelectableMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

// A person clicks into the text, selects it all and copies it, then closes the box with Escape;
// with every style, including one whose message boxes are not selectable by themselves.
TEST(SelectableMessageBoxTest, TheUserCopiesTheTextAsItStands) {
    // The starting style's name is kept so the last step can put it back; otherwise the styles set
    // in the loop would carry over into later tests in the same process.
    const QString startStyle = QApplication::style()->name();
    for (const QString& style : {QStringLiteral("Windows"), QStringLiteral("Fusion")}) {
        SCOPED_TRACE(style.toStdString());
        QStyle* created = QStyleFactory::create(style);
        ASSERT_NE(created, nullptr);
        QApplication::setStyle(created);
        QWidget parent;
        parent.resize(300, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // The clipboard starts from a known value, so the wait below can tell that the copy
        // happened.
        QApplication::clipboard()->setText("before");

        // Markup at the start would make an automatic text format take it all for rich text.
        const QString text = "<b>No</b> browser:\n\nhttp://127.0.0.1/a b?c=<b>bold</b>&d=1";
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString labelText;
        QString copied;
        bool sawBox = false;
        bool copiedInTime = false;
        // The lambda runs in the first event loop pass after the call below starts, and it must
        // find the box as the active modal widget. Everything it records is checked only after the
        // call returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // If the box never appears on screen it is rejected, so the call still returns and the
            // unset sawBox fails the test instead of hanging it.
            if (!QTest::qWaitForWindowExposed(box)) {
                box->reject();
                return;
            }
            sawBox = true;
            caption = box->windowTitle();
            icon = box->icon();
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            if (label != nullptr) {
                // A label in any format other than plain text records a marker instead, so the
                // comparison with the raw text fails.
                labelText = label->textFormat() == Qt::PlainText ? label->text() : "(not plain text)";
                // Clicking at (2, 2) inside the label, mapped into the box's coordinates, gives
                // the label focus so that the key presses reach it.
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, label->mapTo(box, QPoint(2, 2)));
                QTest::keyClick(box->windowHandle(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box->windowHandle(), Qt::Key_C, Qt::ControlModifier);
                // Waits up to 2000 ms for the clipboard to change from "before".
                copiedInTime =
                    QTest::qWaitFor([] { return QApplication::clipboard()->text() != "before"; }, 2000);
                copied = QApplication::clipboard()->text();
            }
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        });
        ShowSelectableMessageBox(&parent, "Vistrel", text);

        ASSERT_TRUE(sawBox);
        EXPECT_EQ(caption.toStdString(), "Vistrel");
        EXPECT_EQ(icon, QMessageBox::Information);
        EXPECT_EQ(labelText.toStdString(), text.toStdString());
        EXPECT_TRUE(copiedInTime);
        EXPECT_EQ(copied.toStdString(), text.toStdString());
    }
    QApplication::setStyle(QStyleFactory::create(startStyle));
}

} // namespace
} // namespace vistrel
