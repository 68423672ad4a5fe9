#include "ui/ReferenceDialog.h"

#include "languages/Gettext.h"
#include "presenters/ReferencePresenter.h"
#include "ui/WindowTranslator.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vistrel {
namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, int top, const QLabel* label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(104, top, 289, 21);
    edit->setAccessibleName(label->text());
    return edit;
}

} // namespace

TfrmReference::TfrmReference(QWidget* owner) : TfrmReference(owner, nullptr) {}

TfrmReference::TfrmReference(QWidget* owner, TReferencePresenter::TSender Sender) : QDialog(owner) {
    setObjectName("frmReference");
    setWindowTitle(N_("Send to a friend"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(429, 295);

    cxGroupBox1 = new QGroupBox(this);
    cxGroupBox1->setObjectName("cxGroupBox1");
    cxGroupBox1->setGeometry(8, 8, 413, 249);

    QLabel* cxLabel1 = AddLabel(cxGroupBox1, "cxLabel1", N_("My name:"), 12, 8);
    edtName = AddEdit(cxGroupBox1, "edtName", 10, cxLabel1);
    QLabel* cxLabel2 = AddLabel(cxGroupBox1, "cxLabel2", N_("My mail:"), 12, 37);
    edtMail = AddEdit(cxGroupBox1, "edtMail", 37, cxLabel2);
    QLabel* cxLabel3 = AddLabel(cxGroupBox1, "cxLabel3", N_("My friend's name:"), 12, 64);
    edtFriendName = AddEdit(cxGroupBox1, "edtFriendName", 64, cxLabel3);
    QLabel* cxLabel4 = AddLabel(cxGroupBox1, "cxLabel4", N_("My friend's mail:"), 12, 91);
    edtFriendMail = AddEdit(cxGroupBox1, "edtFriendMail", 91, cxLabel4);

    memoText = new QPlainTextEdit(cxGroupBox1);
    memoText->setObjectName("memoText");
    memoText->setGeometry(104, 118, 289, 121);
    // Tab moves on to the buttons instead of typing a tab into the message.
    memoText->setTabChangesFocus(true);
    QLabel* cxLabel5 = AddLabel(cxGroupBox1, "cxLabel5", N_("&Message:"), 13, 118);
    cxLabel5->setBuddy(memoText);
    memoText->setAccessibleName(cxLabel5->text().remove(QLatin1Char('&')));

    btnSend = new QPushButton(N_("&Send"), this);
    btnSend->setObjectName("btnSend");
    btnSend->setGeometry(265, 263, 75, 25);
    btnCancel = new QPushButton(N_("&Close"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(346, 263, 75, 25);
    // Enter in an edit sends nothing; only a click or the button's accelerator does.
    for (QPushButton* button : {btnSend, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(edtName, edtMail);
    setTabOrder(edtMail, edtFriendName);
    setTabOrder(edtFriendName, edtFriendMail);
    setTabOrder(edtFriendMail, memoText);
    setTabOrder(memoText, btnSend);
    setTabOrder(btnSend, btnCancel);

    connect(btnSend, &QPushButton::clicked, this, &TfrmReference::btnSendClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    presenter_ = Sender ? std::make_unique<TReferencePresenter>(*this, std::move(Sender))
                        : std::make_unique<TReferencePresenter>(*this);
}

TfrmReference::~TfrmReference() {
    presenter_.reset();
}

void TfrmReference::btnSendClick() {
    // The message's lines go out separated by CR LF, as mail wants them.
    QString message = memoText->toPlainText();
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

void TfrmReference::SetControlsEnabled(bool Enabled) {
    btnSend->setEnabled(Enabled);
    btnCancel->setEnabled(Enabled);
}

void TfrmReference::Close() {
    reject();
}

void TfrmReference::ShowError(const std::string& Text) {
    QMessageBox::critical(this, QString::fromStdString(_("Error")), QString::fromStdString(Text));
}

} // namespace vistrel
