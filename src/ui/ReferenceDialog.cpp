/*
 * Builds the send-to-a-friend dialog in code. A group box holds a grid of labels beside the name
 * and mail edits and the message memo, with the Send and Close buttons in a row below. Send
 * gathers the fields and hands them to the presenter. The presenter drives the dialog back through
 * the view methods SetControlsEnabled, Close and ShowError. The presenter is made only after every
 * widget exists and is released first on destruction.
 */
#include "ui/ReferenceDialog.h"

#include "languages/Gettext.h"
#include "presenters/ReferencePresenter.h"
#include "ui/ContentSize.h"
#include "ui/LayoutDirection.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace vistrel {
namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const QLabel* label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetDesignedSize(*edit, QSize(289, 0));
    // The accessible name is copied from the label's text as it stands when the edit is made,
    // before TranslateWindow runs at the end of the constructor.
    edit->setAccessibleName(label->text());
    return edit;
}

} // namespace

// With a null sender, the constructor below picks the presenter's own default way of sending.
TfrmReference::TfrmReference(QWidget* owner) : TfrmReference(owner, nullptr) {}

TfrmReference::TfrmReference(QWidget* owner, TReferencePresenter::TSender sender) : QDialog(owner) {
    setObjectName("frmReference");
    setWindowTitle(N_("Send to a friend"));
    // Custom hints leave only a title bar and a close button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cxGroupBox1 = new QGroupBox(this);
    cxGroupBox1->setObjectName("cxGroupBox1");
    QLabel* cxLabel1 = AddLabel(cxGroupBox1, "cxLabel1", N_("My name:"));
    edtName = AddEdit(cxGroupBox1, "edtName", cxLabel1);
    QLabel* cxLabel2 = AddLabel(cxGroupBox1, "cxLabel2", N_("My mail:"));
    edtMail = AddEdit(cxGroupBox1, "edtMail", cxLabel2);
    KeepLeftToRight(*edtMail);
    QLabel* cxLabel3 = AddLabel(cxGroupBox1, "cxLabel3", N_("My friend's name:"));
    edtFriendName = AddEdit(cxGroupBox1, "edtFriendName", cxLabel3);
    QLabel* cxLabel4 = AddLabel(cxGroupBox1, "cxLabel4", N_("My friend's mail:"));
    edtFriendMail = AddEdit(cxGroupBox1, "edtFriendMail", cxLabel4);
    KeepLeftToRight(*edtFriendMail);

    memoText = new QPlainTextEdit(cxGroupBox1);
    memoText->setObjectName("memoText");
    SetDesignedSize(*memoText, QSize(289, 121));
    // Tab moves on to the buttons instead of typing a tab into the message.
    memoText->setTabChangesFocus(true);
    QLabel* cxLabel5 = AddLabel(cxGroupBox1, "cxLabel5", N_("&Message:"));
    cxLabel5->setBuddy(memoText);
    // The & only marks the accelerator, so it is dropped from the spoken name: "&Message:" becomes
    // "Message:".
    memoText->setAccessibleName(cxLabel5->text().remove(QLatin1Char('&')));

    // The labels take the room their texts need; the boxes begin after the widest of them.
    auto* fields = new QGridLayout(cxGroupBox1);
    fields->setContentsMargins(12, 8, 20, 10);
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    // 104 - 12 - 6 = 86. With the 12-pixel left margin and 6-pixel spacing, the edits begin at
    // least 104 pixels from the group box's left edge.
    fields->setColumnMinimumWidth(0, 104 - 12 - 6);
    const std::pair<QLabel*, QWidget*> rows[] = {{cxLabel1, edtName},
                                                 {cxLabel2, edtMail},
                                                 {cxLabel3, edtFriendName},
                                                 {cxLabel4, edtFriendMail},
                                                 {cxLabel5, memoText}};
    // The bound 5 matches the number of entries in rows.
    for (int row = 0; row < 5; ++row) {
        const auto& [label, field] = rows[row];
        fields->addWidget(label, row, 0,
                          Qt::AlignLeft | (field == memoText ? Qt::AlignTop : Qt::AlignVCenter));
        fields->addWidget(field, row, 1);
    }
    // Row 4 is the memo, so any extra height the dialog gets goes to the message.
    fields->setRowStretch(4, 1);

    btnSend = new QPushButton(N_("&Send"), this);
    btnSend->setObjectName("btnSend");
    btnCancel = new QPushButton(N_("&Close"), this);
    btnCancel->setObjectName("btnCancel");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 7);
    layout->setSpacing(6);
    // Stretch 1 lets the group box take the extra height, while the button row keeps its own.
    layout->addWidget(cxGroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // The leading stretch pushes both buttons to the right.
    buttons->addStretch(1);
    for (QPushButton* button : {btnSend, btnCancel}) {
        SetDesignedSize(*button, QSize(75, 25));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Enter in an edit sends nothing; only a click or the button's accelerator does.
    for (QPushButton* button : {btnSend, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Tab order follows the grid top to bottom, then Send, then Close.
    setTabOrder(edtName, edtMail);
    setTabOrder(edtMail, edtFriendName);
    setTabOrder(edtFriendName, edtFriendMail);
    setTabOrder(edtFriendMail, memoText);
    setTabOrder(memoText, btnSend);
    setTabOrder(btnSend, btnCancel);

    connect(btnSend, &QPushButton::clicked, this, &TfrmReference::btnSendClick);
    // Close rejects the dialog, like Escape and the Close method.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    // Called after TranslateWindow, so it works with the translated texts in place.
    FixDialogSize(*this, QSize(429, 295));
    // Made last, with *this as its view, so every widget it can reach through the view already
    // exists.
    presenter_ = sender ? std::make_unique<TReferencePresenter>(*this, std::move(sender))
                        : std::make_unique<TReferencePresenter>(*this);
}

TfrmReference::~TfrmReference() {
    // Done in the body, so the presenter is gone while every widget it may still call through the
    // view exists.
    presenter_.reset();
}

void TfrmReference::btnSendClick() {
    // The message's lines go out separated by CR LF, as mail wants them.
    QString message = memoText->toPlainText();
    // QPlainTextEdit separates lines with \n alone, so "a\nb" goes out as "a\r\nb".
    message.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    presenter_->SendRecommendation(edtName->text().toStdString(), edtMail->text().toStdString(),
                                   edtFriendName->text().toStdString(), edtFriendMail->text().toStdString(),
                                   message.toStdString());
}

void TfrmReference::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog at any time, also while a send runs and the buttons are disabled.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmReference::SetControlsEnabled(bool enabled) {
    // Both buttons go off together, but Escape still closes the dialog through keyPressEvent.
    btnSend->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

void TfrmReference::Close() {
    // Uses reject, so the dialog ends with the same result as the Close button.
    reject();
}

void TfrmReference::ShowError(const std::string& text) {
    // The box is modal to this dialog, and the caption is translated when the error is shown.
    QMessageBox::critical(this, QString::fromStdString(_("Error")), QString::fromStdString(text));
}

} // namespace vistrel
