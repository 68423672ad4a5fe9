#pragma once

#include "presenters/AddCategoryView.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vistrel {

class TAddCategoryPresenter;

// The Add Category dialog: names a category that is added to the directory in memory.
class TfrmAddCategory : public QDialog, public IAddCategoryView {
    Q_OBJECT

public:
    explicit TfrmAddCategory(QWidget* owner);
    ~TfrmAddCategory() override;

    QLineEdit* edtName;
    QPushButton* btnOK;
    QPushButton* cxButton1;

private:
    void btnOKClick();

    std::unique_ptr<TAddCategoryPresenter> presenter_;
};

} // namespace vistrel
