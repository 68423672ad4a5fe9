/*
 * Builds the Add Category dialog in code: a labelled name field above a right-aligned OK and
 * Cancel pair, with object names, sizes and tab order set explicitly. After the widgets exist, the
 * window is translated and sized. Only then is the presenter created with the dialog as its view,
 * and initialised. OK passes the typed name to the presenter and accepts the dialog; Cancel
 * rejects it.
 */
#include "ui/AddCategoryDialog.h"

#include "languages/Gettext.h"
#include "presenters/AddCategoryPresenter.h"
#include "ui/ContentSize.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vistrel {

TfrmAddCategory::TfrmAddCategory(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAddCategory");
    setWindowTitle(N_("Add Category"));

    auto* cxLabel1 = new QLabel(N_("Enter category name:"), this);
    cxLabel1->setObjectName("cxLabel1");
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    SetDesignedSize(*edtName, QSize(313, 0));
    // The label has no buddy, so the field's accessible name is taken from the label text with the
    // & mnemonic marker removed.
    edtName->setAccessibleName(cxLabel1->text().remove(QLatin1Char('&')));

    btnOK = new QPushButton(N_("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    cxButton1 = new QPushButton(N_("&Cancel"), this);
    cxButton1->setObjectName("cxButton1");
    // Only OK answers Enter as the default button.
    cxButton1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 6);
    layout->setSpacing(3);
    layout->addWidget(cxLabel1);
    layout->addWidget(edtName);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    for (QPushButton* button : {btnOK, cxButton1}) {
        SetDesignedSize(*button, QSize(75, 25));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Tab goes from the name field to Cancel and then to OK, the reverse of their order on screen.
    setTabOrder(edtName, cxButton1);
    setTabOrder(cxButton1, btnOK);

    connect(btnOK, &QPushButton::clicked, this, &TfrmAddCategory::btnOKClick);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    FixDialogSize(*this, QSize(328, 89));
    // The presenter is made last, once every widget it can reach through the view exists.
    presenter_ = std::make_unique<TAddCategoryPresenter>(*this);
    presenter_->Initialize();
}

TfrmAddCategory::~TfrmAddCategory() = default;

void TfrmAddCategory::btnOKClick() {
    presenter_->AddCategory(edtName->text().toStdString());
    // Accepted right after AddCategory returns; if AddCategory raises, accept is not reached and
    // the dialog stays open.
    accept();
}

} // namespace vistrel
