/*
 * Builds the control strip and keeps it in line with the state it is told. Play/pause and stop sit
 * at the left, and mute, volume and fullscreen are pushed to the right. ShowState stores the
 * playing, muted and fullscreen flags, then redraws the icons and tooltips from them. Clicks and
 * slider moves only leave as signals. The icons are redrawn in the current ButtonText colour on
 * show and on every palette or style change.
 */
#include "ui/PlayerControls.h"

#include "ui/PlayerIcons.h"
#include "ui/PlayerTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace vistrel {

namespace {

// Top of the slider's range and its starting value.
constexpr int kMaximumVolume = 100;

// The same text serves as tooltip and accessible name, so a screen reader announces what the
// tooltip shows.
void SetText(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

} // namespace

TPlayerControls::TPlayerControls(QWidget* parent) : QWidget(parent) {
    setObjectName("PlayerControls");
    // The skin can give the strip a background of its own, which its text colour is chosen for.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    playPause_ = AddButton("btnPlayPause");
    stop_ = AddButton("btnStop");
    layout->addWidget(playPause_);
    layout->addWidget(stop_);
    // The stretch pushes mute, volume and fullscreen to the right end of the strip.
    layout->addStretch(1);
    mute_ = AddButton("btnMute");
    // Clicking toggles the check at once. The next ShowState replaces it with whatever muted value
    // the caller passes.
    mute_->setCheckable(true);
    layout->addWidget(mute_);

    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName("sldVolume");
    volume_->setRange(0, kMaximumVolume);
    volume_->setValue(kMaximumVolume);
    volume_->setFocusPolicy(Qt::NoFocus);
    volume_->setMaximumWidth(100);
    layout->addWidget(volume_);

    fullScreen_ = AddButton("btnFullScreen");
    fullScreen_->setCheckable(true);
    layout->addWidget(fullScreen_);

    connect(playPause_, &QToolButton::clicked, this, &TPlayerControls::PlayPauseClicked);
    connect(stop_, &QToolButton::clicked, this, &TPlayerControls::StopClicked);
    connect(mute_, &QToolButton::clicked, this, &TPlayerControls::MuteClicked);
    // valueChanged fires for user moves and for setValue alike. ShowState blocks the slider's
    // signals around its own setValue, so only the user's moves reach VolumeMoved.
    connect(volume_, &QSlider::valueChanged, this, &TPlayerControls::VolumeMoved);
    connect(fullScreen_, &QToolButton::clicked, this, &TPlayerControls::FullScreenClicked);

    // Starts paused, unmuted, at full volume and windowed. Because ShowState ends with
    // Retranslate, every control also has its first tooltip.
    ShowState(false, false, kMaximumVolume, false);
}

QToolButton* TPlayerControls::AddButton(const char* name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TPlayerControls::ShowState(bool playing, bool muted, int volume, bool fullScreen) {
    playing_ = playing;
    muted_ = muted;
    fullScreenShown_ = fullScreen;
    ShowIcons();
    mute_->setChecked(muted);
    fullScreen_->setChecked(fullScreen);
    // While the user drags the handle, a volume reported by the player would pull it back from
    // under the mouse, so the update is skipped until release.
    if (!volume_->isSliderDown()) {
        // The slider follows the player without echoing the value back to it.
        const QSignalBlocker blocker(volume_);
        volume_->setValue(volume);
    }
    // The play/pause text depends on playing_, so the texts are refreshed with every state.
    Retranslate();
}

void TPlayerControls::ShowIcons() {
    // The colour is read at call time, which is why showEvent and changeEvent call this again once
    // the skin's colours are in place.
    const QColor color = palette().color(QPalette::ButtonText);
    playPause_->setIcon(PlayerIcon(playing_ ? PlayerIconKind::Pause : PlayerIconKind::Play, color));
    stop_->setIcon(PlayerIcon(PlayerIconKind::Stop, color));
    mute_->setIcon(PlayerIcon(muted_ ? PlayerIconKind::Muted : PlayerIconKind::Volume, color));
    fullScreen_->setIcon(
        PlayerIcon(fullScreenShown_ ? PlayerIconKind::LeaveFullScreen : PlayerIconKind::FullScreen, color));
}

void TPlayerControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new palette or skin brings a new text colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        ShowIcons();
    }
}

void TPlayerControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The skin sets the colours when the strip is first shown.
    ShowIcons();
}

void TPlayerControls::Retranslate() {
    SetText(playPause_, playing_ ? QtText(_("Pause")) : QtText(_("Play")));
    SetText(stop_, QtText(_("Stop")));
    SetText(mute_, QtText(_("Mute")));
    SetText(volume_, QtText(_("Volume")));
    SetText(fullScreen_, QtText(_("Fullscreen")));
}

} // namespace vistrel
