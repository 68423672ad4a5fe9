/*
 * Puts an mpv session on screen: a picture drawn by the video widget inside a focus-ring frame,
 * with controls below it, all driven by that session. Loads wait until the video widget can
 * render. A render failure is held and reported through a queued MediaError, either when a load is
 * waiting or at the next open. The last address and its options are kept so play can restart after
 * a stop and a new drawing context can reload. Keys, focus, double clicks and the context menu
 * reach the widget through an event filter on the picture. Fullscreen moves the frame over the
 * top-level window instead of giving it a window of its own.
 */
#include "ui/MpvPlayerWidget.h"

#include "core/Playlist.h"

#include "ui/MpvSession.h"
#include "ui/MpvVideoWidget.h"
#include "ui/PictureFrame.h"
#include "ui/PlayerControls.h"
#include "ui/PlayerTexts.h"

#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

namespace {

// Volume requests are clamped to 0..100, and the arrow keys move it by 5.
constexpr int kMaximumVolume = 100;
constexpr int kVolumeStep = 5;

// Example: id 2, title "Main", language "eng" gives "2: Main (eng)"; with only the language it
// gives "2: eng"; with neither it gives "2".
QString TrackLabel(const TAudioTrack& track) {
    QString label = QString::number(track.id);
    if (!track.title.isEmpty()) {
        label += ": " + track.title;
        if (!track.language.isEmpty()) {
            label += " (" + track.language + ")";
        }
    } else if (!track.language.isEmpty()) {
        label += ": " + track.language;
    }
    return label;
}

} // namespace

TMpvPlayerWidget::TMpvPlayerWidget(QWidget* parent)
    : TPlayerWidget(parent), session_(std::make_unique<TMpvSession>()) {
    setObjectName("Player");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    frame_ = new TPictureFrame(this);
    frame_->setObjectName("PlayerFrame");
    auto* frameLayout = new QVBoxLayout(frame_);
    // The frame's margins leave room for the focus ring it draws around the picture; in fullscreen
    // they drop to zero.
    const int ring = TPictureFrame::kRingWidth;
    frameLayout->setContentsMargins(ring, ring, ring, ring);
    frameLayout->setSpacing(0);
    video_ = new TMpvVideoWidget(session_->Handle(), frame_);
    video_->setObjectName("PlayerVideo");
    video_->setFocusPolicy(Qt::StrongFocus);
    video_->setContextMenuPolicy(Qt::DefaultContextMenu);
    video_->installEventFilter(this);
    frameLayout->addWidget(video_, 1);
    controls_ = new TPlayerControls(frame_);
    frameLayout->addWidget(controls_);
    layout_->addWidget(frame_);

    connect(video_, &TMpvVideoWidget::RenderStarted, this, &TMpvPlayerWidget::StartRender);
    // The failure is kept for every later Open, and reported now only if a load was waiting for
    // rendering to start.
    connect(video_, &TMpvVideoWidget::RenderFailed, this, [this](const QString& reason) {
        renderFailure_ = reason;
        if (!pendingLink_.empty()) {
            pendingLink_.clear();
            ReportRenderFailure();
        }
    });
    connect(video_, &TMpvVideoWidget::FrameDrawn, session_.get(), &TMpvSession::CountFrame);
    connect(session_.get(), &TMpvSession::Failed, this, &TPlayerWidget::MediaError);
    connect(session_.get(), &TMpvSession::FirstFrame, this, &TPlayerWidget::FirstFrame);
    connect(session_.get(), &TMpvSession::StateChanged, this, &TMpvPlayerWidget::ShowState);

    connect(controls_, &TPlayerControls::PlayPauseClicked, this, &TMpvPlayerWidget::TogglePause);
    connect(controls_, &TPlayerControls::StopClicked, this, &TMpvPlayerWidget::Stop);
    connect(controls_, &TPlayerControls::MuteClicked, this, &TMpvPlayerWidget::ToggleMute);
    connect(controls_, &TPlayerControls::VolumeMoved, this, &TMpvPlayerWidget::SetVolume);
    connect(controls_, &TPlayerControls::FullScreenClicked, this, [this] { SetFullScreen(!IsFullScreen()); });
}

TMpvPlayerWidget::~TMpvPlayerWidget() {
    if (fullScreenWindow_ != nullptr && fullScreenWindow_ != this) {
        fullScreenWindow_->removeEventFilter(this);
    }
    // The picture gives up the keyboard focus while it is destroyed; the frame around it, half
    // gone by then, must not hear of it.
    video_->removeEventFilter(this);
    // The frame may sit in another window while in fullscreen; with it goes the picture, whose
    // render context must be freed before the player it draws for.
    delete frame_;
}

void TMpvPlayerWidget::Play(const std::string& link) {
    Open(link, {});
}

void TMpvPlayerWidget::PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) {
    Open(link, HeaderOptions(headers));
}

std::vector<std::pair<std::string, std::string>> TMpvPlayerWidget::HeaderOptions(const TStreamHeaders& headers) {
    // A line break would start a header of its own; such a value is not sent at all.
    auto sendable = [](const std::string& value) {
        return !value.empty() && value.find_first_of("\r\n") == std::string::npos;
    };
    std::vector<std::pair<std::string, std::string>> options;
    if (sendable(headers.userAgent)) {
        options.emplace_back("user-agent", headers.userAgent);
    }
    if (sendable(headers.referrer)) {
        options.emplace_back("referrer", headers.referrer);
    }
    // mpv takes extra header lines as a list split at commas; an origin never holds one.
    if (sendable(headers.origin) && headers.origin.find(',') == std::string::npos) {
        options.emplace_back("http-header-fields", "Origin: " + headers.origin);
    }
    return options;
}

// The address and its options are stored even when rendering has failed, so TogglePause can open
// them again later.
void TMpvPlayerWidget::Open(const std::string& link, std::vector<std::pair<std::string, std::string>> options) {
    link_ = link;
    linkOptions_ = std::move(options);
    if (!renderFailure_.isEmpty()) {
        ReportRenderFailure();
        return;
    }
    // Unpaused before the load, so a new stream starts playing even if the previous one was
    // paused.
    session_->SetPaused(false);
    if (!video_->RenderReady()) {
        // Opened as soon as the picture has somewhere to go (the player's first show).
        pendingLink_ = link;
        return;
    }
    session_->Load(link, linkOptions_);
}

void TMpvPlayerWidget::ReportRenderFailure() {
    // From the event loop: a receiver that opens a message box must not run inside a paint.
    const QString reason = renderFailure_;
    QMetaObject::invokeMethod(
        this, [this, reason] { emit MediaError(reason); }, Qt::QueuedConnection);
}

void TMpvPlayerWidget::StartRender() {
    if (!pendingLink_.empty()) {
        session_->Load(pendingLink_, linkOptions_);
        pendingLink_.clear();
    } else if (!session_->Idle() && !link_.empty()) {
        // A new drawing context replaced the old one, and mpv dropped the picture with it.
        session_->Load(link_, linkOptions_);
    }
}

void TMpvPlayerWidget::Retranslate() {
    controls_->Retranslate();
}

// Counted by the session from each FrameDrawn signal of the video widget.
std::int64_t TMpvPlayerWidget::FramesDrawn() const {
    return session_->FramesDrawn();
}

void TMpvPlayerWidget::SetSound(int volume, bool muted) {
    SetVolume(volume);
    session_->SetMuted(muted);
}

bool TMpvPlayerWidget::IsIdle() const {
    return session_->Idle();
}

bool TMpvPlayerWidget::IsPaused() const {
    return session_->Paused();
}

bool TMpvPlayerWidget::IsMuted() const {
    return session_->Muted();
}

int TMpvPlayerWidget::Volume() const {
    return session_->Volume();
}

const std::vector<TAudioTrack>& TMpvPlayerWidget::AudioTracks() const {
    return session_->AudioTracks();
}

void TMpvPlayerWidget::TogglePause() {
    if (session_->Idle()) {
        // After Stop, an end or a failure, play starts the address again.
        if (!link_.empty()) {
            Open(link_, linkOptions_);
        }
        return;
    }
    session_->SetPaused(!session_->Paused());
}

void TMpvPlayerWidget::Stop() {
    session_->Stop();
}

void TMpvPlayerWidget::ToggleMute() {
    session_->SetMuted(!session_->Muted());
}

// requestedVolume_ stays set until mpv reports that volume, so quick steps add up. Example: at 50,
// two Up presses before any report give 55 and then 60; read from the session, both would give 55.
void TMpvPlayerWidget::SetVolume(int volume) {
    requestedVolume_ = std::clamp(volume, 0, kMaximumVolume);
    session_->SetVolume(requestedVolume_);
}

void TMpvPlayerWidget::StepVolume(int step) {
    const int from = requestedVolume_ >= 0 ? requestedVolume_ : session_->Volume();
    SetVolume(from + step);
}

void TMpvPlayerWidget::ShowState() {
    // -1 marks that no request is waiting for mpv to confirm it.
    if (session_->Volume() == requestedVolume_) {
        requestedVolume_ = -1;
    }
    // SoundChanged is sent only when the volume or mute state differs from what was last sent.
    if (session_->Volume() != reportedVolume_ || session_->Muted() != reportedMuted_) {
        reportedVolume_ = session_->Volume();
        reportedMuted_ = session_->Muted();
        emit SoundChanged(reportedVolume_, reportedMuted_);
    }
    controls_->ShowState(!session_->Idle() && !session_->Paused(), session_->Muted(), session_->Volume(),
                         IsFullScreen());
}

// window() is this widget itself when the player is a top-level window; then only the window state
// changes.
void TMpvPlayerWidget::SetFullScreen(bool fullScreen) {
    if (fullScreen == IsFullScreen()) {
        return;
    }
    QWidget* top = fullScreen ? window() : fullScreenWindow_.data();
    if (fullScreen) {
        fullScreenWindow_ = top;
        // The earlier state, such as maximized, is kept so leaving fullscreen restores it without
        // the fullscreen bit.
        stateBeforeFullScreen_ = top->windowState();
        if (top != this) {
            // The frame covers the window it already lives in: the picture keeps its drawing
            // context, which a move to a window of its own would destroy.
            layout_->removeWidget(frame_);
            frame_->setParent(top);
            frame_->setGeometry(top->rect());
            frame_->show();
            frame_->raise();
            // Lets eventFilter follow the covered window's resizes.
            top->installEventFilter(this);
        }
        top->setWindowState(stateBeforeFullScreen_ | Qt::WindowFullScreen);
        video_->setFocus();
        frame_->layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        fullScreenWindow_ = nullptr;
        // With no window recorded, only the focus and the ring margins are reset.
        if (top != nullptr) {
            if (top != this) {
                top->removeEventFilter(this);
                frame_->setParent(this);
                layout_->addWidget(frame_);
                frame_->show();
            }
            top->setWindowState(stateBeforeFullScreen_ & ~Qt::WindowFullScreen);
        }
        video_->setFocus();
        const int ring = TPictureFrame::kRingWidth;
        frame_->layout()->setContentsMargins(ring, ring, ring, ring);
    }
    ShowPictureFocus();
    ShowState();
}

// Returns true when the key was used. Escape is used only in fullscreen; otherwise it goes on to
// the usual handlers.
bool TMpvPlayerWidget::HandleKey(int key) {
    switch (key) {
    case Qt::Key_Space:
        TogglePause();
        return true;
    case Qt::Key_M:
        ToggleMute();
        return true;
    case Qt::Key_Up:
        StepVolume(kVolumeStep);
        return true;
    case Qt::Key_Down:
        StepVolume(-kVolumeStep);
        return true;
    case Qt::Key_PageDown:
        emit NextChannelRequested();
        return true;
    case Qt::Key_PageUp:
        emit PreviousChannelRequested();
        return true;
    case Qt::Key_F:
    case Qt::Key_F11:
        SetFullScreen(!IsFullScreen());
        return true;
    case Qt::Key_Escape:
        if (IsFullScreen()) {
            SetFullScreen(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TMpvPlayerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == video_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only keys without modifiers are taken, so combinations with Ctrl or Alt reach the
            // window's shortcuts.
            if (key->modifiers() == Qt::NoModifier && HandleKey(key->key())) {
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            ShowPictureFocus();
            break;
        case QEvent::MouseButtonDblClick:
            SetFullScreen(!IsFullScreen());
            return true;
        case QEvent::ContextMenu:
            ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            break;
        }
    } else if (watched == fullScreenWindow_ && event->type() == QEvent::Resize) {
        // Keeps the frame covering the whole window while it is in fullscreen.
        frame_->setGeometry(fullScreenWindow_->rect());
    }
    return TPlayerWidget::eventFilter(watched, event);
}

void TMpvPlayerWidget::ShowPictureFocus() {
    // On the whole screen there is nothing else the keys could go to, and the ring would only frame
    // the picture.
    frame_->SetFocusShown(video_->hasFocus() && !IsFullScreen());
}

void TMpvPlayerWidget::ShowContextMenu(const QPoint& globalPosition) {
    // The menu lives on the stack because exec blocks until it closes; the track group, owned by
    // the submenu, goes with it.
    QMenu menu(video_);
    menu.setObjectName("PlayerMenu");
    const bool playing = !session_->Idle() && !session_->Paused();

    QAction* playPause = menu.addAction(playing ? QtText(_("Pause")) : QtText(_("Play")), this,
                                        &TMpvPlayerWidget::TogglePause);
    playPause->setObjectName("actPlayPause");
    playPause->setEnabled(!link_.empty());
    QAction* stop = menu.addAction(QtText(_("Stop")), this, &TMpvPlayerWidget::Stop);
    stop->setObjectName("actStop");
    stop->setEnabled(!session_->Idle());
    menu.addSeparator();

    QAction* mute = menu.addAction(QtText(_("Mute")), this, &TMpvPlayerWidget::ToggleMute);
    mute->setObjectName("actMute");
    mute->setCheckable(true);
    mute->setChecked(session_->Muted());
    QAction* fullScreen =
        menu.addAction(QtText(_("Fullscreen")), this, [this] { SetFullScreen(!IsFullScreen()); });
    fullScreen->setObjectName("actFullScreen");
    fullScreen->setCheckable(true);
    fullScreen->setChecked(IsFullScreen());

    const std::vector<TAudioTrack>& tracks = session_->AudioTracks();
    // A single track leaves nothing to choose, so the submenu is added only for two or more.
    if (tracks.size() > 1) {
        QMenu* audio = menu.addMenu(QtText(_("Audio track")));
        audio->setObjectName("menuAudioTrack");
        auto* group = new QActionGroup(audio);
        for (const TAudioTrack& track : tracks) {
            QAction* choice = audio->addAction(TrackLabel(track));
            choice->setCheckable(true);
            choice->setChecked(track.selected);
            group->addAction(choice);
            // The id is captured by value, since the track list can change before the menu closes.
            const std::int64_t id = track.id;
            connect(choice, &QAction::triggered, this, [this, id] { session_->SelectAudioTrack(id); });
        }
    }
    menu.addSeparator();

    QAction* copy = menu.addAction(QtText(_("Copy stream address")), this, [this] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(link_));
    });
    copy->setObjectName("actCopyAddress");
    copy->setEnabled(!link_.empty());

    menu.exec(globalPosition);
}

} // namespace vistrel
