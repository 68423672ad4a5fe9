#pragma once

#include "presenters/AddChannelView.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vistrel {

class TAddChannelPresenter;

// The Add Channel dialog: a name and a link for a channel of the user's own.
class TfrmAddChannel : public QDialog, public IAddChannelView {
    Q_OBJECT

public:
    explicit TfrmAddChannel(QWidget* owner);
    ~TfrmAddChannel() override;

    void ShowWarning(const std::string& text) override;
    void Close() override;

    QLineEdit* edtName;
    QLineEdit* edtLink;
    QPushButton* btnAdd;
    QPushButton* btnCancel;

private:
    void btnAddClick();

    std::unique_ptr<TAddChannelPresenter> presenter_;
};

} // namespace vistrel
