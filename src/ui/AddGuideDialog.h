#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vistrel {

// The Add TV Guide dialog: takes an XMLTV file, typed or chosen, or an http(s) address.
class TAddGuideDialog : public QDialog {
    Q_OBJECT

public:
    explicit TAddGuideDialog(QWidget* owner);

    // What the user entered, without surrounding spaces.
    QString Source() const;

    QLineEdit* edtSource;
    QPushButton* btnBrowse;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnBrowseClick();
};

} // namespace vistrel
