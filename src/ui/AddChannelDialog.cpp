#include "ui/AddChannelDialog.h"

#include "languages/Gettext.h"
#include "presenters/AddChannelPresenter.h"
#include "ui/WindowTranslator.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vistrel {

TfrmAddChannel::TfrmAddChannel(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAddChannel");
    setWindowTitle(N_("Add Channel"));
    setFixedSize(418, 137);

    auto* cxLabel1 = new QLabel(N_("Enter channel &name:"), this);
    cxLabel1->setObjectName("cxLabel1");
    cxLabel1->setGeometry(8, 8, 401, 18);
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtName->setGeometry(8, 29, 401, 22);
    cxLabel1->setBuddy(edtName);

    auto* cxLabel2 = new QLabel(N_("Enter channel &link (http:// or mms://):"), this);
    cxLabel2->setObjectName("cxLabel2");
    cxLabel2->setGeometry(8, 55, 401, 18);
    edtLink = new QLineEdit(this);
    edtLink->setObjectName("edtLink");
    edtLink->setGeometry(8, 75, 401, 22);
    cxLabel2->setBuddy(edtLink);

    btnAdd = new QPushButton(N_("&Add"), this);
    btnAdd->setObjectName("btnAdd");
    btnAdd->setGeometry(254, 105, 75, 25);
    btnCancel = new QPushButton(N_("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(335, 105, 75, 25);
    // Neither button is the default one, so Enter in an edit adds nothing.
    for (QPushButton* button : {btnAdd, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(edtName, edtLink);
    setTabOrder(edtLink, btnAdd);
    setTabOrder(btnAdd, btnCancel);

    edtName->setAccessibleName(cxLabel1->text().remove(QLatin1Char('&')));
    edtLink->setAccessibleName(cxLabel2->text().remove(QLatin1Char('&')));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmAddChannel::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    presenter_ = std::make_unique<TAddChannelPresenter>(*this);
    presenter_->Initialize();
}

TfrmAddChannel::~TfrmAddChannel() = default;

void TfrmAddChannel::btnAddClick() {
    presenter_->AddChannel(edtName->text().toStdString(), edtLink->text().toStdString());
}

void TfrmAddChannel::ShowWarning(const std::string& text) {
    QMessageBox::warning(this, QString::fromStdString(_("Warning")), QString::fromStdString(text));
}

void TfrmAddChannel::Close() {
    accept();
}

} // namespace vistrel
