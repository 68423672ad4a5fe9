/*
 * Shows the guides the presenter reports, one row each with source, last update, channel count and
 * an incomplete mark, and lets the user remove or update the selected one. The constructor builds
 * the tree and buttons, wires the buttons to the presenter and fills the list once. Refill
 * rebuilds every row from presenter_.Guides() and restores the selection by matching the source
 * text. UpdateButtons enables Remove and Update Now only while a row is current. The column 0 text
 * is the key passed to the presenter.
 */
#include "ui/GuidesDialog.h"

#include "languages/Gettext.h"
#include "presenters/GuidePresenter.h"
#include "ui/ContentSize.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>

namespace vistrel {

TGuidesDialog::TGuidesDialog(QWidget* owner, TGuidePresenter& presenter)
    : QDialog(owner), presenter_(presenter) {
    setObjectName("frmGuides");
    setWindowTitle(N_("TV Guides"));

    lstGuides = new QTreeWidget(this);
    lstGuides->setObjectName("lstGuides");
    lstGuides->setAccessibleName(N_("TV Guides"));
    lstGuides->setRootIsDecorated(false);
    lstGuides->setColumnCount(4);
    QStringList headers;
    for (const char* header : {N_("Source"), N_("Last Update"), N_("Channels"), N_("Incomplete")}) {
        headers << QString::fromStdString(_(header));
    }
    lstGuides->setHeaderLabels(headers);
    lstGuides->header()->setStretchLastSection(false);
    // Only Source stretches; Refill sizes the other columns to their contents, so a long source
    // name gets the spare width.
    lstGuides->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    SetDesignedSize(*lstGuides, QSize(560, 200));

    btnRemove = new QPushButton(N_("&Remove"), this);
    btnRemove->setObjectName("btnRemove");
    btnUpdate = new QPushButton(N_("&Update Now"), this);
    btnUpdate->setObjectName("btnUpdate");
    btnClose = new QPushButton(N_("&Close"), this);
    btnClose->setObjectName("btnClose");
    // Enter presses Close rather than Remove, so a stray key press cannot delete a guide.
    btnClose->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstGuides, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnUpdate);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnRemove, &QPushButton::clicked, this, [this] {
        if (const QString source = SelectedSource(); !source.isEmpty()) {
            presenter_.Remove(source.toStdString());
            // After Remove the old selection is no longer in the list, so Refill makes the first
            // row current.
            Refill();
        }
    });
    connect(btnUpdate, &QPushButton::clicked, this, [this] {
        // There is no Refill after Update, so the row keeps its old values until Refill is called
        // again from outside.
        if (const QString source = SelectedSource(); !source.isEmpty()) {
            presenter_.Update(source.toStdString());
        }
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The buttons follow the current row whenever it changes.
    connect(lstGuides, &QTreeWidget::currentItemChanged, this, &TGuidesDialog::UpdateButtons);

    TranslateWindow(this);
    Refill();
}

void TGuidesDialog::Refill() {
    // Read before clear(), which destroys every item, including the current one.
    const QString selected = SelectedSource();
    lstGuides->clear();
    const QLocale locale;
    for (const TGuideRow& guide : presenter_.Guides()) {
        auto* item = new QTreeWidgetItem(lstGuides);
        item->setText(0, QString::fromStdString(guide.Source));
        item->setToolTip(0, item->text(0));
        item->setText(
            1, guide.LastUpdate > 0
                   ? locale.toString(QDateTime::fromSecsSinceEpoch(guide.LastUpdate), QLocale::ShortFormat)
                   : QString::fromStdString(_("Never")));
        // Locale grouping applies, so in an English locale 1234 channels shows as "1,234".
        item->setText(2, locale.toString(static_cast<qlonglong>(guide.ChannelCount)));
        item->setText(3, guide.Incomplete ? QString::fromStdString(_("Yes")) : QString());
        // If two guides have the same source text, the later one ends up current.
        if (item->text(0) == selected) {
            lstGuides->setCurrentItem(item);
        }
    }
    // With no match, as after a remove or on the first fill, the first row becomes current; an
    // empty list has none.
    if (lstGuides->currentItem() == nullptr && lstGuides->topLevelItemCount() > 0) {
        lstGuides->setCurrentItem(lstGuides->topLevelItem(0));
    }
    // Starts at 1 because column 0 is stretched.
    for (int column = 1; column < lstGuides->columnCount(); ++column) {
        lstGuides->resizeColumnToContents(column);
    }
    // Called explicitly so the buttons match the final current row, whichever signals the rebuild
    // did or did not emit.
    UpdateButtons();
}

QString TGuidesDialog::SelectedSource() const {
    const QTreeWidgetItem* item = lstGuides->currentItem();
    // An empty string means no selection; the click handlers ignore it.
    return item == nullptr ? QString() : item->text(0);
}

void TGuidesDialog::UpdateButtons() {
    const bool selected = lstGuides->currentItem() != nullptr;
    btnRemove->setEnabled(selected);
    btnUpdate->setEnabled(selected);
}

} // namespace vistrel
