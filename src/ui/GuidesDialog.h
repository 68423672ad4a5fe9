#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace vistrel {

class TGuidePresenter;

// The TV Guides dialog: the user's guides with their source, last update, channel count and
// whether the last reading was incomplete; Remove and Update Now act on the selected one.
class TGuidesDialog : public QDialog {
    Q_OBJECT

public:
    TGuidesDialog(QWidget* owner, TGuidePresenter& presenter);

    // Shows the list anew, keeping the selected guide selected.
    void Refill();

    QTreeWidget* lstGuides;
    QPushButton* btnRemove;
    QPushButton* btnUpdate;
    QPushButton* btnClose;

private:
    QString SelectedSource() const;
    void UpdateButtons();

    TGuidePresenter& presenter_;
};

} // namespace vistrel
