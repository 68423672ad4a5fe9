// The main window's side of playlists: the menu items, the dialogs, dropping, the progress in the
// status bar and the context menu of a playlist's groups.
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/PlaylistPresenter.h"
#include "services/PlaylistFetcher.h"
#include "ui/ChannelBar.h"
#include "ui/GuideWindowPart.h"
#include "ui/MainForm.h"
#include "ui/PlayerWidget.h"
#include "ui/StatusBarUsers.h"
#include "ui/WindowTranslator.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace vistrel {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A status bar note stays this long.
constexpr int kNoteMs = 15000;

// The playlists a drop carries: local files and http(s) addresses, as links or as plain text.
std::vector<std::string> DroppedPlaylists(const QMimeData& data) {
    std::vector<std::string> sources;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                sources.push_back(url.toLocalFile().toStdString());
            } else if (IsPlaylistAddress(url.toString().toStdString())) {
                sources.push_back(url.toString(QUrl::FullyEncoded).toStdString());
            }
        }
    } else if (data.hasText()) {
        for (const QString& line : data.text().split('\n', Qt::SkipEmptyParts)) {
            const std::string address = line.trimmed().toStdString();
            if (IsPlaylistAddress(address)) {
                sources.push_back(address);
            }
        }
    }
    return sources;
}

} // namespace

void TMainForm::CreatePlaylistParts() {
    // The store asks for the data folder on each call, so a changed setting applies without
    // building the store again.
    playlistStore_ = std::make_unique<TPlaylistStore>([] { return GetSettings().DataFolder(); });
    playlistLibrary_ = std::make_unique<TPlaylistLibrary>(*playlistStore_);
    playlistFetcher_ = std::make_unique<TPlaylistFetcher>();
    PlaylistPresenter = std::make_unique<TPlaylistPresenter>(*this, *playlistLibrary_, *playlistFetcher_);
    // Runs before OnChanged is set below, so changes made while loading do not reach this handler.
    PlaylistPresenter->LoadStored();
    ChannelPresenter->UsePlaylists(playlistLibrary_.get());
    playlistLibrary_->OnChanged = [this] {
        ChannelPresenter->PlaylistsChanged();
        // Asked once the opening has finished, not from inside it.
        QTimer::singleShot(0, this, [this] { OfferPlaylistGuides(); });
    };
    Guide->SetPlaylistLibrary(playlistLibrary_.get());

    menuPlaylist = new QMenu(this);
    menuPlaylist->setObjectName("menuPlaylist");
    actRefreshPlaylist = menuPlaylist->addAction(N_("Refresh Playlist"));
    actRefreshPlaylist->setObjectName("actRefreshPlaylist");
    actRemovePlaylist = menuPlaylist->addAction(N_("Remove Playlist"));
    actRemovePlaylist->setObjectName("actRemovePlaylist");
    // Checking a playlist's channels is offered as for the directory's groups.
    menuPlaylist->addSeparator();
    // The same actCheckChannels action serves this menu and the directory's group menu.
    menuPlaylist->addAction(actCheckChannels);
    connect(actRefreshPlaylist, &QAction::triggered, this, [this] { PlaylistPresenter->Refresh(menuPlaylist_); });
    connect(actRemovePlaylist, &QAction::triggered, this, [this] { PlaylistPresenter->Remove(menuPlaylist_); });

    // Made now so that the window's translation reaches the button; shown only when needed, so
    // the window keeps its designed size until a playlist is opened.
    QStatusBar* bar = statusBar();
    lblPlaylistProgress = new QLabel(bar);
    lblPlaylistProgress->setObjectName("lblPlaylistProgress");
    // Its texts come translated from the presenter.
    ExcludeFromTranslation(lblPlaylistProgress);
    barPlaylistProgress = new QProgressBar(bar);
    barPlaylistProgress->setObjectName("barPlaylistProgress");
    barPlaylistProgress->setMaximumWidth(160);
    btnCancelPlaylist = new QPushButton(N_("Cancel"), bar);
    btnCancelPlaylist->setObjectName("btnCancelPlaylist");
    // Needs statusUsers_, so CreateStatusBar must have run first.
    playlistStatus_ = statusUsers_->Add({lblPlaylistProgress, barPlaylistProgress, btnCancelPlaylist});
    connect(btnCancelPlaylist, &QPushButton::clicked, this, [this] { PlaylistPresenter->Cancel(); });

    setAcceptDrops(true);
}

void TMainForm::OpenPlaylists(const std::vector<std::string>& sources) {
    // Opens each source on its own, in the order given.
    for (const std::string& source : sources) {
        PlaylistPresenter->Open(source);
    }
}

void TMainForm::actOpenPlaylistExecute() {
    // A cancelled dialog gives an empty list, and OpenPlaylists then does nothing.
    const QStringList files = QFileDialog::getOpenFileNames(
        this, FromUtf8(_("Open Playlist")), QString(),
        // TRANSLATORS: the filters of the file dialog; keep the patterns in brackets as they are.
        FromUtf8(_("Playlists (*.m3u *.m3u8 *.M3U *.M3U8);;All files (*)")), nullptr,
        QFileDialog::DontUseNativeDialog);
    std::vector<std::string> sources;
    for (const QString& file : files) {
        sources.push_back(file.toStdString());
    }
    OpenPlaylists(sources);
}

void TMainForm::actOpenPlaylistAddressExecute() {
    bool accepted = false;
    const QString text = QInputDialog::getText(this, FromUtf8(_("Open Playlist Address")),
                                               FromUtf8(_("Address of the playlist (http:// or https://):")),
                                               QLineEdit::Normal, QString(), &accepted);
    const std::string address = text.trimmed().toStdString();
    // A cancelled dialog or an address that is blank after trimming ends quietly, without an
    // error.
    if (!accepted || address.empty()) {
        return;
    }
    if (!IsPlaylistAddress(address)) {
        ShowPlaylistError(_("Please enter an address that starts with http:// or https://."));
        return;
    }
    PlaylistPresenter->Open(address);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when at least one source can be used. Otherwise it is left
    // unaccepted and the drop is refused.
    if (!DroppedPlaylists(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    // The sources are worked out again from the dropped data, not carried over from
    // dragEnterEvent.
    const std::vector<std::string> sources = DroppedPlaylists(*event->mimeData());
    if (sources.empty()) {
        return;
    }
    event->acceptProposedAction();
    OpenPlaylists(sources);
}

TChannelGroup TMainForm::AddPlaylistGroup(const std::string& caption, const std::string& playlistSource) {
    TChannelBarGroup group = ChannelsBar->AddGroup(FromUtf8(caption), TChannelBar::kNoImage, false);
    // The group's serial is mapped to its source so that the context menu can find the playlist.
    // The group also goes into filledGroups_ like any other filled group.
    playlistGroups_[group.serial] = playlistSource;
    return KeepGroup(group);
}

void TMainForm::PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) {
    // Without a player widget the request is dropped.
    if (Player != nullptr) {
        Player->PlayWithHeaders(link, headers);
    }
}

void TMainForm::OfferPlaylistGuides() {
    if (Guide == nullptr || playlistLibrary_ == nullptr) {
        return;
    }
    // The guide asks about each address once, and never again after an answer.
    for (int i = 0; i < playlistLibrary_->Count(); ++i) {
        for (const std::string& address : playlistLibrary_->Items(i).GuideAddresses()) {
            Guide->OfferGuide(address);
        }
    }
}

bool TMainForm::PlaylistContextPopup(TChannelBarGroup group, const QPoint& globalPosition) {
    // A null group, or one not made by AddPlaylistGroup, returns false and shows no menu.
    auto found = group.IsNull() ? playlistGroups_.end() : playlistGroups_.find(group.serial);
    if (found == playlistGroups_.end()) {
        return false;
    }
    // The menu's actions read the source from menuPlaylist_, so it is stored before the menu
    // opens.
    menuPlaylist_ = found->second;
    // Refresh is shown only for playlists that came from an address.
    actRefreshPlaylist->setVisible(PlaylistPresenter->IsFromAddress(menuPlaylist_));
    menuPlaylist->popup(globalPosition);
    return true;
}

void TMainForm::ShowProgress(const std::string& caption, int percent) {
    lblPlaylistProgress->setText(FromUtf8(caption));
    // A negative percent gives the range 0..0, which a QProgressBar shows as busy with no value.
    // For example, -1 shows the busy bar, and 40 shows 40 of 100.
    barPlaylistProgress->setRange(0, percent < 0 ? 0 : 100);
    if (percent >= 0) {
        barPlaylistProgress->setValue(percent);
    }
    statusUsers_->SetBusy(playlistStatus_, true);
}

void TMainForm::HideProgress() {
    // Hides only the playlist widgets of the status bar, not the check widgets.
    statusUsers_->SetBusy(playlistStatus_, false);
}

void TMainForm::ShowPlaylistError(const std::string& text) {
    QMessageBox::warning(this, QStringLiteral("Vistrel"), FromUtf8(text));
}

void TMainForm::ShowPlaylistNote(const std::string& text) {
    // The note disappears by itself after kNoteMs.
    statusBar()->showMessage(FromUtf8(text), kNoteMs);
}

bool TMainForm::ConfirmRemovePlaylist(const std::string& name) {
    // TRANSLATORS: %s is the playlist's name.
    QString question = FromUtf8(_("Remove the playlist \"%s\" and its channels?"));
    // Every %s is replaced, and No is the default button, so pressing Enter keeps the playlist.
    question.replace(QStringLiteral("%s"), FromUtf8(name));
    return QMessageBox::question(this, QStringLiteral("Vistrel"), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace vistrel
