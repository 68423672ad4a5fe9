/*
 * Builds the Add TV Guide dialog: a source field with a Browse button on one row, and OK and
 * Cancel at the bottom right. OK accepts only when the trimmed source is not empty, so a caller
 * reading Source() after accept() always gets text. Browse fills the field from a file chooser.
 * All texts are marked with N_, and the window is translated once every widget exists.
 */
#include "ui/AddGuideDialog.h"

#include "languages/Gettext.h"
#include "ui/ContentSize.h"
#include "ui/LayoutDirection.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vistrel {

TAddGuideDialog::TAddGuideDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAddGuide");
    setWindowTitle(N_("Add TV Guide"));

    auto* label = new QLabel(N_("XMLTV &file or http(s) address:"), this);
    label->setObjectName("lblSource");
    edtSource = new QLineEdit(this);
    edtSource->setObjectName("edtSource");
    KeepLeftToRight(*edtSource);
    SetDesignedSize(*edtSource, QSize(360, 0));
    label->setBuddy(edtSource);
    btnBrowse = new QPushButton(N_("&Browse..."), this);
    btnBrowse->setObjectName("btnBrowse");
    // Browse and Cancel never become the default button, so Enter in the field always goes to OK.
    btnBrowse->setAutoDefault(false);

    btnOK = new QPushButton(N_("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(N_("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(edtSource, 1);
    sourceRow->addWidget(btnBrowse);
    layout->addLayout(sourceRow);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnOK, btnCancel}) {
        SetDesignedSize(*button, QSize(75, 25));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, &TAddGuideDialog::btnBrowseClick);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Blank or all-space input leaves the dialog open and shows no message.
        if (!Source().isEmpty()) {
            accept();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Called last, after every widget and text above is in place.
    TranslateWindow(this);
}

QString TAddGuideDialog::Source() const {
    return edtSource->text().trimmed();
}

void TAddGuideDialog::btnBrowseClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString::fromStdString(_("Add TV Guide")), QString(),
        QString::fromStdString(_("XMLTV guides (*.xml *.xml.gz *.gz);;All files (*)")));
    // A cancelled chooser returns an empty name, and the field keeps what was typed.
    if (!file.isEmpty()) {
        edtSource->setText(file);
    }
}

} // namespace vistrel
