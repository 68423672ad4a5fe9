#include "ui/AddCategoryDialog.h"

#include "languages/Gettext.h"
#include "presenters/AddCategoryPresenter.h"
#include "ui/WindowTranslator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vistrel {

TfrmAddCategory::TfrmAddCategory(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAddCategory");
    setWindowTitle(N_("Add Category"));
    setFixedSize(328, 89);

    auto* cxLabel1 = new QLabel(N_("Enter category name:"), this);
    cxLabel1->setObjectName("cxLabel1");
    cxLabel1->setGeometry(8, 10, 313, 18);
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtName->setGeometry(8, 31, 313, 22);
    edtName->setAccessibleName(cxLabel1->text().remove(QLatin1Char('&')));

    btnOK = new QPushButton(N_("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(164, 58, 75, 25);
    btnOK->setDefault(true);
    cxButton1 = new QPushButton(N_("&Cancel"), this);
    cxButton1->setObjectName("cxButton1");
    cxButton1->setGeometry(245, 58, 75, 25);
    cxButton1->setAutoDefault(false);
    setTabOrder(edtName, cxButton1);
    setTabOrder(cxButton1, btnOK);

    connect(btnOK, &QPushButton::clicked, this, &TfrmAddCategory::btnOKClick);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    presenter_ = std::make_unique<TAddCategoryPresenter>(*this);
    presenter_->Initialize();
}

TfrmAddCategory::~TfrmAddCategory() = default;

void TfrmAddCategory::btnOKClick() {
    presenter_->AddCategory(edtName->text().toStdString());
    accept();
}

} // namespace vistrel
