/*
 * Builds the guide's menu items, the now-and-next box in the player box, the dock panel and the
 * status bar progress into a main window, and acts as the IGuideView of a TGuidePresenter. The
 * presenter exists only from Start on, and the timers start there too. The selected channel is
 * kept as copies of its name and tvg-id; ShowNowNext and FillPanel redraw from them when the
 * selection, the language or the guide changes, and the timer also redraws the player box. The
 * panel's side and size go through the settings: ApplyViewSettings restores them, and
 * dockLocationChanged and RememberPanelPlacement store them.
 */
#include "ui/GuideWindowPart.h"

#include "ui/StatusBarUsers.h"

#include "core/Channel.h"
#include "core/PlaylistLibrary.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/GuidePresenter.h"
#include "services/HttpService.h"
#include "ui/AddGuideDialog.h"
#include "ui/ChannelBar.h"
#include "ui/GuideNowNextBox.h"
#include "ui/GuideTexts.h"
#include "ui/GuidesDialog.h"
#include "ui/SelectableMessageBox.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

namespace {
// The player box's progress line moves on this often; address guides are checked for age hourly.
constexpr int kRefreshMilliseconds = 30 * 1000;
constexpr int kUpdateCheckMilliseconds = 60 * 60 * 1000;
// The panel's first size: a few programmes in lines of text, but never more than this share of
// the window, so that the channel bar and the picture keep their room at the first window size.
constexpr int kPanelLines = 4;
constexpr int kPanelWidthChars = 32;
// Left and right panels may take 1.5 times this share of the width, which is 30%.
constexpr double kPanelMostShare = 0.2;

// Any other value, such as Qt::NoDockWidgetArea or a number out of range, counts as no dock area.
bool IsDockArea(int area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
           area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

// Side panels are sized by their width, and top and bottom panels by their height.
Qt::Orientation SizeOrientation(Qt::DockWidgetArea area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal : Qt::Vertical;
}
} // namespace

TGuideWindowPart::TGuideWindowPart(QMainWindow& window, QMenu& fileMenu, QMenu& viewMenu,
                                   QVBoxLayout& playerBox, TChannelBar& channels, TStatusBarUsers& status)
    : QObject(&window), window_(window), status_(status) {
    setObjectName("GuideWindowPart");
    actAddGuide = new QAction(N_("Add TV &Guide..."), &window);
    actAddGuide->setObjectName("actAddGuide");
    actGuides = new QAction(N_("&TV Guides..."), &window);
    actGuides->setObjectName("actGuides");
    // Before Exit, which stays the last item.
    QAction* last = fileMenu.actions().isEmpty() ? nullptr : fileMenu.actions().constLast();
    fileMenu.insertAction(last, actAddGuide);
    fileMenu.insertAction(last, actGuides);
    fileMenu.insertSeparator(last);
    actGuidePanelView = new QAction(N_("Guide"), &window);
    actGuidePanelView->setObjectName("actGuidePanelView");
    actGuidePanelView->setCheckable(true);
    viewMenu.addAction(actGuidePanelView);

    // The box belongs to the widget the player box lays out, so the player box must already be
    // installed on a widget.
    guideNowNext = new TGuideNowNextBox(playerBox.parentWidget());
    // Under the media source strip, above the player.
    playerBox.insertWidget(1, guideNowNext);

    dockGuide = new QDockWidget(N_("Guide"), &window);
    dockGuide->setObjectName("dockGuide");
    // Shown and hidden from the View menu only, where the choice is remembered.
    dockGuide->setFeatures(QDockWidget::DockWidgetMovable);
    txtGuide = new QTextBrowser(dockGuide);
    txtGuide->setObjectName("txtGuide");
    txtGuide->setAccessibleName(N_("Guide"));
    // Clicks on links leave the panel's text in place instead of loading the link.
    txtGuide->setOpenLinks(false);
    dockGuide->setWidget(txtGuide);
    // Bottom by default; ApplyViewSettings may move it to the side in the settings.
    window.addDockWidget(Qt::BottomDockWidgetArea, dockGuide);
    dockGuide->hide();

    QStatusBar* bar = window.statusBar();
    bar->setObjectName("barStatus");
    lblGuideProgress = new QLabel(N_("Updating the TV guide..."), bar);
    lblGuideProgress->setObjectName("lblGuideProgress");
    barGuideProgress = new QProgressBar(bar);
    barGuideProgress->setObjectName("barGuideProgress");
    barGuideProgress->setRange(0, 100);
    barGuideProgress->setMaximumWidth(160);
    btnGuideCancel = new QPushButton(N_("Cancel"), bar);
    btnGuideCancel->setObjectName("btnGuideCancel");
    btnGuideCancel->setFlat(true);
    // The three controls go to the status bar users as one group; the number returned is the one
    // that SetBusy takes below.
    progressStatus_ = status_.Add({lblGuideProgress, barGuideProgress, btnGuideCancel});

    // The channel bar asks for each entry's tooltip through this callback.
    channels.SetEntryHint([this](const TChannel* channel) { return EntryHint(channel); });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(kRefreshMilliseconds);
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(kUpdateCheckMilliseconds);

    connect(actAddGuide, &QAction::triggered, this, &TGuideWindowPart::actAddGuideExecute);
    connect(actGuides, &QAction::triggered, this, &TGuideWindowPart::actGuidesExecute);
    connect(actGuidePanelView, &QAction::triggered, this, &TGuideWindowPart::actGuidePanelViewExecute);
    connect(btnGuideCancel, &QPushButton::clicked, this, [this] { presenter_->Cancel(); });
    connect(refreshTimer_, &QTimer::timeout, this, &TGuideWindowPart::ShowNowNext);
    // The timers start only in Start, so these slots never run before the presenter exists.
    connect(updateTimer_, &QTimer::timeout, this, [this] { presenter_->UpdateDue(); });
    // A move by the user is remembered; the panel's placing from the settings changes nothing.
    connect(dockGuide, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // ApplyViewSettings' addDockWidget raises this signal with the side already stored. The
        // comparison keeps that from clearing the stored size.
        if (IsDockArea(area) && area != GetSettings().GuidePanelArea()) {
            GetSettings().SetGuidePanelArea(area);
            // A size across the old side means nothing along the new one.
            GetSettings().SetGuidePanelSize(0);
            // With the given size cleared, RememberPanelPlacement stores nothing until the panel
            // is given a size again.
            givenPanelSize_.reset();
        }
    });
}

TGuideWindowPart::~TGuideWindowPart() {
    // Waits for guide work still running; nothing reaches the window afterwards.
    presenter_.reset();
}

void TGuideWindowPart::Start() {
    // Here, not at construction: the settings are read once the channel lists have been.
    std::string language = CurrentLanguage();
    // The presenter is given this part as its view, the data folder, the language as it stands now
    // and a service for HTTP.
    presenter_ = std::make_unique<TGuidePresenter>(*this, GetSettings().DataFolder(), language,
                                                   std::make_shared<THttpService>());
    presenter_->Start();
    refreshTimer_->start();
    updateTimer_->start();
}

void TGuideWindowPart::ApplyViewSettings() {
    const TSettings& settings = GetSettings();
    // A stored value that is no dock area leaves the panel at the bottom.
    if (IsDockArea(settings.GuidePanelArea())) {
        window_.addDockWidget(static_cast<Qt::DockWidgetArea>(settings.GuidePanelArea()), dockGuide);
    }
    const bool visible = settings.GuidePanelVisible();
    actGuidePanelView->setChecked(visible);
    // ShowPanel gives the panel its size the first time it becomes visible.
    ShowPanel(visible);
}

void TGuideWindowPart::RememberPanelPlacement() {
    // A hidden panel, or one never given a size, has no size of the user's to keep.
    if (!dockGuide->isVisible() || !givenPanelSize_) {
        return;
    }
    const Qt::DockWidgetArea area = window_.dockWidgetArea(dockGuide);
    const int size = SizeOrientation(area) == Qt::Vertical ? dockGuide->height() : dockGuide->width();
    // Only a size the user changed is stored. If the panel was given 120 and dragged to 180, 180
    // is stored; an untouched panel stores nothing and keeps getting the default size.
    if (size != *givenPanelSize_) {
        GetSettings().SetGuidePanelSize(size);
    }
}

void TGuideWindowPart::ShowPanel(bool visible) {
    dockGuide->setVisible(visible);
    // The size is given only once: the first time the panel becomes visible.
    if (!visible || givenPanelSize_) {
        // Shown again, the panel keeps the size it had.
        return;
    }
    const Qt::DockWidgetArea area = window_.dockWidgetArea(dockGuide);
    const int remembered = GetSettings().GuidePanelSize();
    // A remembered 0, as after a change of side, falls back to the default size.
    const int size = remembered > 0 ? remembered : DefaultPanelSize(area);
    window_.resizeDocks({dockGuide}, {size}, SizeOrientation(area));
    // Shown while the window itself is being shown, the panel has no place in the layout yet and
    // the size is lost: it is given once more when the window has been laid out.
    QTimer::singleShot(0, this, [this, area, size] {
        // The size is given again only if the panel is still visible and on the same side.
        if (dockGuide->isVisible() && window_.dockWidgetArea(dockGuide) == area) {
            window_.resizeDocks({dockGuide}, {size}, SizeOrientation(area));
        }
    });
    givenPanelSize_ = size;
}

int TGuideWindowPart::DefaultPanelSize(Qt::DockWidgetArea area) const {
    const QFontMetrics metrics = txtGuide->fontMetrics();
    // The panel's title and frames around its text.
    const QSize chrome = dockGuide->sizeHint() - txtGuide->sizeHint();
    const int margins =
        2 * (txtGuide->frameWidth() + static_cast<int>(txtGuide->document()->documentMargin()));
    if (SizeOrientation(area) == Qt::Vertical) {
        const int wanted = chrome.height() + margins + kPanelLines * metrics.lineSpacing();
        // With chrome 24, margins 2×(1+4) = 10 and a line spacing of 16, the height wanted is
        // 24+10+64 = 98. A 600-pixel window allows up to 120, so 98 is used; a 400-pixel window
        // caps it at 80.
        return std::min(wanted, static_cast<int>(window_.height() * kPanelMostShare));
    }
    const int wanted = chrome.width() + margins + kPanelWidthChars * metrics.averageCharWidth();
    return std::min(wanted, static_cast<int>(window_.width() * kPanelMostShare * 1.5));
}

void TGuideWindowPart::ChannelSelected(const TChannel* channel) {
    // Null clears the selection, and the box and the panel then show nothing.
    if (channel == nullptr) {
        selectedName_.reset();
        selectedTvgId_.reset();
    } else {
        selectedName_ = std::string(channel->Name());
        selectedTvgId_ = TvgIdOf(*channel);
    }
    ShowNowNext();
    // FillPanel does nothing while the panel is hidden.
    FillPanel();
}

void TGuideWindowPart::OfferGuide(const std::string& address) {
    presenter_->OfferGuide(address);
}

void TGuideWindowPart::Retranslate() {
    ShowNowNext();
    FillPanel();
}

void TGuideWindowPart::ShowGuideProgress(int percent) {
    barGuideProgress->setValue(percent);
    // Every progress report marks the group busy again.
    status_.SetBusy(progressStatus_, true);
}

void TGuideWindowPart::HideGuideProgress() {
    status_.SetBusy(progressStatus_, false);
}

void TGuideWindowPart::GuideChanged() {
    ShowNowNext();
    FillPanel();
    emit LogosChanged();
    // Set only while the TV Guides dialog runs modally, so the dialog's list follows imports and
    // removals made from it.
    if (guidesDialog_ != nullptr) {
        guidesDialog_->Refill();
    }
}

void TGuideWindowPart::ShowGuideError(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vistrel"),
                    QString::fromStdString(_("The TV guide could not be read.")), QMessageBox::Ok, &window_);
    // The presenter's text goes below the fixed main message as the details.
    box.setInformativeText(QString::fromStdString(text));
    box.exec();
}

bool TGuideWindowPart::AskToAddGuide(const std::string& address) {
    const QString question = QString::fromStdString(_("This playlist names a TV guide:\n%1\n\nAdd it?"))
                                 .arg(QString::fromStdString(address));
    // Yes is the default button, so Enter adds the guide.
    return QMessageBox::question(&window_, QStringLiteral("Vistrel"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void TGuideWindowPart::actAddGuideExecute() {
    TAddGuideDialog dialog(&window_);
    // Only an accepted dialog hands its source to the presenter.
    if (dialog.exec() == QDialog::Accepted) {
        presenter_->Add(dialog.Source().toStdString());
    }
}

void TGuideWindowPart::actGuidesExecute() {
    TGuidesDialog dialog(&window_, *presenter_);
    guidesDialog_ = &dialog;
    dialog.exec();
    // Cleared as soon as exec returns, so GuideChanged never reaches the dialog once it is gone.
    guidesDialog_ = nullptr;
}

void TGuideWindowPart::actGuidePanelViewExecute(bool checked) {
    ShowPanel(checked);
    GetSettings().SetGuidePanelVisible(checked);
    // The panel is filled after it is shown, because FillPanel skips a hidden panel.
    FillPanel();
}

std::optional<std::string> TGuideWindowPart::TvgIdOf(const TChannel& channel) const {
    if (playlists_ != nullptr) {
        // Without a library, or with an empty tvg-id, the channel has no tvg-id, and only its name
        // is left to match.
        if (const auto info = playlists_->InfoOf(channel); info && !info->tvgId.empty()) {
            return std::string(info->tvgId);
        }
    }
    return std::nullopt;
}

std::string TGuideWindowPart::LogoOf(const TChannel& channel) {
    return LogoOf(TvgIdOf(channel), channel.Name());
}

std::string TGuideWindowPart::LogoOf(const std::optional<std::string>& tvgId, std::string_view name) {
    // The bar may paint before the guide has started, and after it has been taken down.
    return presenter_ ? presenter_->Logo(tvgId, name) : std::string();
}

QString TGuideWindowPart::EntryHint(const TChannel* channel) {
    if (channel == nullptr) {
        return {};
    }
    // The hint comes from the presenter's data at the moment of asking.
    return GuideNowNextHint(presenter_->NowNext(TvgIdOf(*channel), channel->Name()));
}

void TGuideWindowPart::ShowNowNext() {
    if (!selectedName_) {
        // An empty TGuideNowNext hides the whole box.
        guideNowNext->Show({}, 0);
        return;
    }
    guideNowNext->Show(presenter_->NowNext(selectedTvgId_, *selectedName_), presenter_->Now());
}

void TGuideWindowPart::FillPanel() {
    // A hidden panel is not filled; it is filled again when the View menu shows it.
    if (!dockGuide->isVisible()) {
        return;
    }
    if (!selectedName_) {
        txtGuide->clear();
        return;
    }
    // Today and tomorrow, from local midnight.
    const std::int64_t from = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    // The window runs from local midnight today to local midnight two days on.
    const std::int64_t to = QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)).toSecsSinceEpoch();
    // The panel opens at the programme on now, or the next one, with the day's earlier ones above.
    const std::int64_t now = presenter_->Now();
    bool nowMarked = false;
    QString html;
    QDate day;
    for (const TGuideProgramme& programme :
         presenter_->Programmes(selectedTvgId_, *selectedName_, from, to)) {
        // Only the first programme that has not yet ended gets the anchor: the one on now, or the
        // next one when nothing is on.
        const QString nowMark = !nowMarked && programme.Stop > now ? QStringLiteral("<a name=\"now\"></a>") : QString();
        nowMarked = nowMarked || !nowMark.isEmpty();
        const QDate date = QDateTime::fromSecsSinceEpoch(programme.Start).date();
        if (date != day) {
            day = date;
            // When a programme starts a new day, the anchor goes before that day's heading, so
            // scrolling to it also shows the heading.
            html += nowMark + QStringLiteral("<h3>%1</h3>")
                                  .arg(QLocale().toString(date, QLocale::LongFormat).toHtmlEscaped());
        } else {
            html += nowMark;
        }
        // Every text taken from the guide is escaped before it goes into the HTML.
        html += QStringLiteral("<p><b>%1 %2</b>")
                    .arg(GuideTimeSpan(programme).toHtmlEscaped(),
                         QString::fromStdString(programme.Title).toHtmlEscaped());
        if (!programme.SubTitle.empty()) {
            html += QStringLiteral(" &ndash; ") + QString::fromStdString(programme.SubTitle).toHtmlEscaped();
        }
        if (!programme.Description.empty()) {
            html += QStringLiteral("<br>") + QString::fromStdString(programme.Description).toHtmlEscaped();
        }
        html += QStringLiteral("</p>");
    }
    txtGuide->setHtml(html);
    // With every programme ended there is no anchor, and the panel stays at the top.
    if (nowMarked) {
        txtGuide->scrollToAnchor(QStringLiteral("now"));
    }
}

} // namespace vistrel
