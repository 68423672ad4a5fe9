/*
 * Builds the update offer dialog and is the presenter's IDownloadView. The download button hands
 * control to the presenter, and the IDownloadView methods are the dialog's side of that work. Once
 * LockControls has run, busy_ blocks Escape and the close box, so only Close can end the dialog.
 * The presenter is made last in the constructor, after every control exists and the texts are
 * translated, and is destroyed first.
 */
#include "ui/DownloadUpdateView.h"

#include "languages/Gettext.h"
#include "presenters/DownloadPresenter.h"
#include "ui/ContentSize.h"
#include "ui/WindowTranslator.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

namespace vistrel {

TDownloadUpdateView::TDownloadUpdateView(QWidget* owner, TUpdateServiceAccessor service)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("DownloadUpdateView");
    // The texts set with N_ here come before TranslateWindow at the end of the constructor, so
    // every control must already hold its text when that call runs.
    setWindowTitle(N_("Updated Version Available"));

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName("cxImage1");
    const QPixmap picture(QStringLiteral(":/vistrel/pictures/update-48.png"));
    cxImage1->setPixmap(picture);
    // Fixed to the picture's own size, so the layout never stretches the icon.
    cxImage1->setFixedSize(picture.size());
    cxImage1->setFocusPolicy(Qt::NoFocus);

    cxLabel1 =
        new QLabel(N_("New application version is available. Would you like to download it now?  You can "
                      "download and install new version right now, or postpone this action until the later."),
                   this);
    cxLabel1->setObjectName("cxLabel1");
    cxLabel1->setWordWrap(true);
    cxLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label wraps within the width the layout gives it, and the designed height is the least
    // it takes.
    SetDesignedSize(*cxLabel1, QSize(279, 58));

    cxLabel2 = new QLabel(N_("Download progress:"), this);
    cxLabel2->setObjectName("cxLabel2");
    // The zero width leaves the width to the text, and only the height is designed.
    SetDesignedSize(*cxLabel2, QSize(0, 18));

    barDownloadProgress = new QProgressBar(this);
    barDownloadProgress->setObjectName("barDownloadProgress");
    barDownloadProgress->setRange(0, 100);
    barDownloadProgress->setValue(0);
    // The bar has no text of its own, so the label's text names it for screen readers.
    barDownloadProgress->setAccessibleName(cxLabel2->text());

    // "&&" shows a literal ampersand, and "&D" makes Alt+D the button's key.
    btnDownload = new QPushButton(N_("&Download && Install"), this);
    btnDownload->setObjectName("btnDownload");
    SetDesignedSize(*btnDownload, QSize(138, 25));
    btnLater = new QPushButton(N_("Remind me &later"), this);
    btnLater->setObjectName("btnLater");
    SetDesignedSize(*btnLater, QSize(145, 25));
    // With neither button auto-default and none made default, Enter presses neither, so a stray
    // Enter can neither start the download nor postpone it.
    btnLater->setAutoDefault(false);
    btnDownload->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 7);
    layout->setSpacing(3);
    auto* offer = new QHBoxLayout;
    offer->setSpacing(10);
    // The icon sits at the top beside the text, and the stretch factor 1 gives the label all the
    // spare width.
    offer->addWidget(cxImage1, 0, Qt::AlignTop);
    offer->addWidget(cxLabel1, 1);
    layout->addLayout(offer);
    layout->addSpacing(6);
    layout->addWidget(cxLabel2);
    layout->addWidget(barDownloadProgress);
    // This stretch takes any height FixDialogSize adds beyond the content, so the buttons stay at
    // the bottom edge.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLater);
    // The stretch puts Later on the left and Download on the right.
    buttons->addStretch(1);
    buttons->addWidget(btnDownload);
    layout->addLayout(buttons);
    // Tab runs from the bar to Download and then to Later; the icon takes no focus.
    setTabOrder(barDownloadProgress, btnDownload);
    setTabOrder(btnDownload, btnLater);

    connect(btnDownload, &QPushButton::clicked, this, &TDownloadUpdateView::btnDownloadClick);
    // Later rejects the dialog directly, without going through the presenter.
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);

    TranslateWindow(this);
    // The size is fixed after translation, so it is measured on the texts as they now read;
    // 354×155 is the least.
    FixDialogSize(*this, QSize(354, 155));
    presenter_ = std::make_unique<TDownloadPresenter>(*this, std::move(service));
}

// The presenter goes first: it stops a download still running before the controls go away.
TDownloadUpdateView::~TDownloadUpdateView() {
    presenter_.reset();
}

// Nothing in this dialog sets busy_ back to false, so the lock lasts until the dialog ends.
void TDownloadUpdateView::LockControls() {
    busy_ = true;
    btnDownload->setEnabled(false);
    btnLater->setEnabled(false);
}

void TDownloadUpdateView::Close() {
    // Ends the modal loop with the cancel result, also while busy (the user's close is refused then).
    done(QDialog::Rejected);
}

// The box is modal over this dialog and returns only once OK has been pressed; the caption is
// translated at the moment of the call.
void TDownloadUpdateView::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(_("Update Failed")),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    box.exec();
}

// Same box as ShowError, but with the information icon and the caption of the offer dialog.
void ShowUpdateNoticeBox(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(_("Updated Version Available")),
                    QString::fromStdString(text), QMessageBox::Ok, owner);
    box.exec();
}

void TDownloadUpdateView::SetProgress(std::int32_t percent) {
    barDownloadProgress->setValue(percent);
}

void TDownloadUpdateView::btnDownloadClick() {
    presenter_->StartDownload();
}

void TDownloadUpdateView::keyPressEvent(QKeyEvent* event) {
    // Escape is handled here because QDialog's own handling would reject even while busy; the
    // event is accepted either way, so the key goes no further.
    if (event->key() == Qt::Key_Escape) {
        if (!busy_) {
            done(QDialog::Rejected);
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDownloadUpdateView::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog open while a download runs.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vistrel
