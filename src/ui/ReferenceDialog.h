#pragma once

#include "presenters/ReferencePresenter.h"
#include "presenters/ReferenceView.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vistrel {

// The "Send to a friend" dialog: the user's and the friend's names and addresses and a message,
// sent in the background by its presenter.
class TfrmReference : public QDialog, public IReferenceView {
    Q_OBJECT

public:
    explicit TfrmReference(QWidget* owner);
    // Sends through Sender instead of the e-mail service.
    TfrmReference(QWidget* owner, TReferencePresenter::TSender sender);
    // Releases the presenter first, which waits for a send that is running and drops its outcome.
    ~TfrmReference() override;

    void SetControlsEnabled(bool enabled) override;
    void Close() override;
    void ShowError(const std::string& text) override;

    QGroupBox* cxGroupBox1;
    QLineEdit* edtName;
    QLineEdit* edtMail;
    QLineEdit* edtFriendName;
    QLineEdit* edtFriendMail;
    QPlainTextEdit* memoText;
    QPushButton* btnSend;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnSendClick();

    std::unique_ptr<TReferencePresenter> presenter_;
};

} // namespace vistrel
