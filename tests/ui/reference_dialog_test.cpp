/*
 * Tests the send-to-a-friend dialog through real mouse and key input: its layout, tab order and
 * accelerators, closing with Escape, address checks and the outcome of a send. Sending goes
 * through a FakeSender that records messages and can be made to fail, hold or release, so each
 * test sets up success or failure itself. Each test starts the threads module and synchronizer on
 * a Qt main-thread queue, then opens and activates the dialog. Teardown destroys the dialog before
 * stopping both and expects no unhandled exception. The dialog's message boxes are modal, so a
 * MessageBoxAnswerer's timer records them and closes them with OK.
 */
#include "ui/ReferenceDialog.h"

#include "platform/Exception.h"
#include "support/FakeSender.h"
#include "support/WindowInput.h"
#include "threads/ApplicationException.h"
#include "threads/PCText.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"
#include "ui/QtMainThreadQueue.h"
#include "support/RecordingExceptionHandler.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// Bound in milliseconds for QTest::qWaitFor on a send starting or finishing.
constexpr int kWaitBound = 20000;

using test::FakeSender;
using test::KeyClick;
using test::KeyClicks;
using test::MouseClick;
using test::SentMessage;

// What one answered box showed, copied from the box before OK is clicked.
struct ShownBox {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
};

// Answers every message box the dialog opens with OK and remembers what it said.
class MessageBoxAnswerer {
public:
    // Polls every 5 ms for an active modal QMessageBox. A box runs its own event loop and the
    // timer fires inside it, so the answerer must exist before the click that opens a box. Only
    // boxes that appear while it lives are seen.
    MessageBoxAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.push_back({box->icon(), box->windowTitle(), box->text()});
                MouseClick(*box->button(QMessageBox::Ok));
            }
        });
        timer_.start(5);
    }
    std::vector<ShownBox> shown;

private:
    QTimer timer_;
};

class ReferenceDialogTest : public testing::Test {
protected:
    // The threads module and synchronizer are started on the queue before the dialog exists. The
    // dialog is shown and made active because the key clicks go to the focused window.
    void SetUp() override {
        StartThreadsModule(queue_);
        StartSynchronizer(queue_);
        dialog_ = std::make_unique<TfrmReference>(nullptr, sender_.Sender());
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
    void TearDown() override {
        // The dialog goes first, while the synchronizer and threads module still run; they then
        // stop in the reverse of SetUp's order.
        dialog_.reset();
        StopSynchronizer();
        StopThreadsModule();
        EXPECT_EQ(unhandled_.Shown(), std::vector<std::string>{});
    }

    // Clicks into the field and types the text over what it held.
    void Retype(QWidget* field, const QString& text) {
        MouseClick(*field);
        // Ctrl+A then Delete empty the field, so afterwards it holds only the new text, whatever
        // it held before.
        KeyClick(*dialog_, Qt::Key_A, Qt::ControlModifier);
        KeyClick(*dialog_, Qt::Key_Delete);
        KeyClicks(*dialog_, text);
    }

    // The names are fixed as Ann and Bob; only the two addresses and the message vary between
    // tests.
    void Fill(const char* mail, const char* friendMail, const QString& message = "Worth a look.") {
        Retype(dialog_->edtName, "Ann");
        Retype(dialog_->edtMail, mail);
        Retype(dialog_->edtFriendName, "Bob");
        Retype(dialog_->edtFriendMail, friendMail);
        Retype(dialog_->memoText, message);
    }

    TQtMainThreadQueue queue_;
    FakeSender sender_;
    std::unique_ptr<TfrmReference> dialog_;

private:
    test::RecordingExceptionHandler unhandled_;
};

// The designed sizes are the least; each label stands left of its field on the same row, with its
// whole text before the field begins.
TEST_F(ReferenceDialogTest, ShowsItsControlsWhereTheyBelong) {
    EXPECT_EQ(dialog_->windowTitle(), "Send to a friend");
    EXPECT_GE(dialog_->width(), 429);
    EXPECT_GE(dialog_->height(), 295);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog_->minimumSize(), dialog_->maximumSize());
    struct Row {
        const char* Label;
        QString Text;
        QWidget* Field;
    };
    const Row rows[] = {
        {"cxLabel1", "My name:", dialog_->edtName},
        {"cxLabel2", "My mail:", dialog_->edtMail},
        {"cxLabel3", "My friend's name:", dialog_->edtFriendName},
        {"cxLabel4", "My friend's mail:", dialog_->edtFriendMail},
        {"cxLabel5", "&Message:", dialog_->memoText},
    };
    int previousBottom = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        const auto* label = dialog_->findChild<QLabel*>(row.Label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.Text);
        EXPECT_EQ(label->parentWidget(), dialog_->cxGroupBox1);
        EXPECT_EQ(row.Field->parentWidget(), dialog_->cxGroupBox1);
        // The drawn label text lacks the '&' mnemonic marker, so it is removed before measuring
        // where the text ends.
        QString shown = row.Text;
        shown.remove(QLatin1Char('&'));
        const int textEnd = label->x() + label->fontMetrics().horizontalAdvance(shown);
        EXPECT_LT(textEnd, row.Field->x());
        EXPECT_GE(row.Field->width(), 289);
        // Rows run downward: each label starts at or below the previous field's bottom and
        // overlaps its own field vertically.
        EXPECT_GE(label->y(), previousBottom);
        EXPECT_LT(label->geometry().top(), row.Field->geometry().bottom());
        EXPECT_GT(label->geometry().bottom(), row.Field->geometry().top());
        previousBottom = row.Field->geometry().bottom();
    }
    // Label 5 is the memo's buddy, which is what lets Alt+M move focus to the message.
    EXPECT_EQ(dialog_->findChild<QLabel*>("cxLabel5")->buddy(), dialog_->memoText);
    EXPECT_GE(dialog_->memoText->width(), 289);
    EXPECT_GE(dialog_->memoText->height(), 121);

    // The buttons at the bottom right, below the group box, Send before Close.
    EXPECT_EQ(dialog_->btnSend->text(), "&Send");
    EXPECT_EQ(dialog_->btnCancel->text(), "&Close");
    for (const QPushButton* button : {dialog_->btnSend, dialog_->btnCancel}) {
        EXPECT_GE(button->width(), 75);
        EXPECT_GE(button->height(), 25);
        EXPECT_GT(button->y(), dialog_->cxGroupBox1->geometry().bottom());
    }
    EXPECT_LT(dialog_->btnSend->geometry().right(), dialog_->btnCancel->x());
    // The Close button's right edge lines up with the group box's right edge.
    EXPECT_EQ(dialog_->btnCancel->geometry().right(), dialog_->cxGroupBox1->geometry().right());
}

TEST_F(ReferenceDialogTest, KeysMoveThroughTheFieldsAndNeverSendByAccident) {
    // Tab walks the fields in order, the message included, then the buttons.
    MouseClick(*dialog_->edtName);
    // The expected focus after each Tab, starting from edtName.
    const QWidget* order[] = {dialog_->edtMail,  dialog_->edtFriendName, dialog_->edtFriendMail,
                              dialog_->memoText, dialog_->btnSend,       dialog_->btnCancel};
    for (const QWidget* next : order) {
        KeyClick(*dialog_, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Enter in an edit sends nothing; Alt+M jumps to the message.
    Fill("ann@example.org", "bob@example.com");
    MouseClick(*dialog_->edtFriendMail);
    KeyClick(*dialog_, Qt::Key_Return);
    KeyClick(*dialog_, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog_->memoText);
    // Lets any queued reaction to Return run before checking that the dialog is still open and
    // nothing was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(sender_.Sent().empty());
}

TEST_F(ReferenceDialogTest, EscapeClosesTheDialogFromAnyFieldAndWhileSending) {
    for (bool sending : {false, true}) {
        for (const char* field : {"edtName", "memoText"}) {
            SCOPED_TRACE(std::string(field) + (sending ? ", sending" : ""));
            // The dialog is shown and activated again on each pass, since Escape hid it on the
            // previous one.
            dialog_->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
            dialog_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
            QWidget* focus = dialog_->findChild<QWidget*>(field);
            if (sending) {
                // Hold keeps the send from finishing, so both buttons are still disabled when
                // Escape is pressed. The wait for a recorded message shows the send reached the
                // sender.
                sender_.Hold();
                Fill("ann@example.org", "bob@example.com");
                MouseClick(*dialog_->btnSend);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !sender_.Sent().empty(); }, kWaitBound));
                EXPECT_FALSE(dialog_->btnSend->isEnabled());
                EXPECT_FALSE(dialog_->btnCancel->isEnabled());
            }
            MouseClick(*focus);
            ASSERT_EQ(QApplication::focusWidget(), focus);
            KeyClick(*dialog_, Qt::Key_Escape);
            EXPECT_FALSE(dialog_->isVisible());
            EXPECT_EQ(dialog_->result(), QDialog::Rejected);
            if (sending) {
                // The send that was running is waited for and its outcome dropped.
                MessageBoxAnswerer answerer;
                sender_.Fail("Can not connect to MX servers for address bob@example.com");
                sender_.Release();
                // A fresh dialog for the next pass replaces the one closed while sending. Fail("")
                // afterwards makes the next sends succeed.
                dialog_ = std::make_unique<TfrmReference>(nullptr, sender_.Sender());
                QCoreApplication::processEvents();
                EXPECT_TRUE(answerer.shown.empty());
                sender_.Fail("");
            }
        }
    }
}

TEST_F(ReferenceDialogTest, AMissingAddressIsShownAsAnErrorAndNothingIsSent) {
    struct Case {
        const char* Mail;
        const char* FriendMail;
        const char* Error;
    };
    // An own address of only spaces counts as missing, like an empty friend address, and each
    // gives its own error text.
    const Case cases[] = {{"  ", "bob@example.com", "Invalid my mail address."},
                          {"ann@example.org", "", "Invalid friend's mail address."}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Error);
        Fill(test.Mail, test.FriendMail);
        MessageBoxAnswerer answerer;
        MouseClick(*dialog_->btnSend);
        // The box opens inside the click and the answerer's timer closes it from the box's own
        // loop, so it is already recorded when MouseClick returns.
        ASSERT_EQ(answerer.shown.size(), 1u);
        EXPECT_EQ(answerer.shown[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(answerer.shown[0].Title, "Error");
        EXPECT_EQ(answerer.shown[0].Text, test.Error);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_TRUE(dialog_->btnSend->isEnabled());
    }
    EXPECT_TRUE(sender_.Sent().empty());
}

TEST_F(ReferenceDialogTest, AFailedSendKeepsTheTextsAndASuccessfulOneClosesTheDialog) {
    // The message has a newline, "100%" and "%s" to show it passes through unformatted. The sent
    // body turns its \n into \r\n.
    Fill("ann@example.org", "bob@example.com", "Line one\nLine two with 100% and %s");
    sender_.Fail("No MX records for the domain example.com");
    {
        MessageBoxAnswerer answerer;
        MouseClick(*dialog_->btnSend);
        // The Send button being enabled again marks the end of the failed send.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_->btnSend->isEnabled(); }, kWaitBound));
        ASSERT_EQ(answerer.shown.size(), 1u);
        EXPECT_EQ(answerer.shown[0].Icon, QMessageBox::Critical);
        // The box shows the sender's error text, then \r\n and a fixed hint.
        EXPECT_EQ(answerer.shown[0].Text,
                  "No MX records for the domain example.com\r\nPlease check all fields and try again.");
    }
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(dialog_->btnCancel->isEnabled());
    EXPECT_EQ(dialog_->edtName->text(), "Ann");
    EXPECT_EQ(dialog_->edtFriendMail->text(), "bob@example.com");
    EXPECT_EQ(dialog_->memoText->toPlainText(), "Line one\nLine two with 100% and %s");

    sender_.Fail("");
    MessageBoxAnswerer answerer;
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    // Alt+S is Send's accelerator; the dialog was made active again so the key reaches it.
    KeyClick(*dialog_, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_->isVisible(); }, kWaitBound)) << sender_.Sent().size();
    EXPECT_TRUE(answerer.shown.empty());
    const std::vector<SentMessage> sent = sender_.Sent();
    // Two messages were recorded, the failed attempt and this one, so sent[1] is the successful
    // send.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].From, "ann@example.org");
    EXPECT_EQ(sent[1].To, "bob@example.com");
    EXPECT_EQ(sent[1].Subject, "Ann has recommended Vistrel");
    EXPECT_TRUE(sent[1].Body.starts_with("Hello: Bob. Ann has recommended you the programm Vistrel."));
    // The body ends with the maker host, then the user's message with each \n turned into \r\n.
    EXPECT_TRUE(sent[1].Body.ends_with(std::string(VISTREL_MAKER_HOST) +
                                       "\r\nLine one\r\nLine two with 100% and %s"));
}

} // namespace
} // namespace vistrel
