/*
 * Builds the Add Channel dialog in code: name and link fields, each with its label as buddy, and
 * Add and Cancel buttons at the right. It also serves as the presenter's view: ShowWarning shows a
 * warning box and Close accepts the dialog. Add hands both texts to the presenter and does not
 * close the dialog itself. The dialog is accepted only through Close, so whether Add ends the
 * dialog is up to the presenter.
 */
#include "ui/AddChannelDialog.h"

#include "languages/Gettext.h"
#include "presenters/AddChannelPresenter.h"
#include "ui/ContentSize.h"
#include "ui/LayoutDirection.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vistrel {

TfrmAddChannel::TfrmAddChannel(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAddChannel");
    setWindowTitle(N_("Add Channel"));

    auto* cxLabel1 = new QLabel(N_("Enter channel &name:"), this);
    cxLabel1->setObjectName("cxLabel1");
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    SetDesignedSize(*edtName, QSize(401, 0));
    // As buddy, the field receives focus when the label's mnemonic key is pressed.
    cxLabel1->setBuddy(edtName);

    auto* cxLabel2 = new QLabel(N_("Enter channel &link (http:// or mms://):"), this);
    cxLabel2->setObjectName("cxLabel2");
    edtLink = new QLineEdit(this);
    edtLink->setObjectName("edtLink");
    KeepLeftToRight(*edtLink);
    SetDesignedSize(*edtLink, QSize(401, 0));
    cxLabel2->setBuddy(edtLink);

    btnAdd = new QPushButton(N_("&Add"), this);
    btnAdd->setObjectName("btnAdd");
    btnCancel = new QPushButton(N_("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 7);
    layout->setSpacing(3);
    layout->addWidget(cxLabel1);
    layout->addWidget(edtName);
    layout->addSpacing(2);
    layout->addWidget(cxLabel2);
    layout->addWidget(edtLink);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    for (QPushButton* button : {btnAdd, btnCancel}) {
        SetDesignedSize(*button, QSize(75, 25));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Enter anywhere in the dialog adds, as the default button; Escape cancels.
    btnAdd->setDefault(true);
    btnCancel->setAutoDefault(false);
    setTabOrder(edtName, edtLink);
    setTabOrder(edtLink, btnAdd);
    setTabOrder(btnAdd, btnCancel);

    // Accessible names come from the label texts with the & markers removed.
    edtName->setAccessibleName(cxLabel1->text().remove(QLatin1Char('&')));
    edtLink->setAccessibleName(cxLabel2->text().remove(QLatin1Char('&')));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmAddChannel::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    FixDialogSize(*this, QSize(418, 137));
    presenter_ = std::make_unique<TAddChannelPresenter>(*this);
    presenter_->Initialize();
}

TfrmAddChannel::~TfrmAddChannel() = default;

void TfrmAddChannel::btnAddClick() {
    // QString::toStdString yields UTF-8; the dialog stays open until the presenter calls Close.
    presenter_->AddChannel(edtName->text().toStdString(), edtLink->text().toStdString());
}

void TfrmAddChannel::ShowWarning(const std::string& text) {
    // The caption is translated through _ when the warning is shown; the body text is shown
    // exactly as given.
    QMessageBox::warning(this, QString::fromStdString(_("Warning")), QString::fromStdString(text));
}

void TfrmAddChannel::Close() {
    // Closes through accept, so exec reports Accepted, unlike Cancel, which rejects.
    accept();
}

} // namespace vistrel
