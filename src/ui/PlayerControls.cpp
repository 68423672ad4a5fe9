#include "ui/PlayerControls.h"

#include "ui/PlayerTexts.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace vistrel {

namespace {

constexpr int MaximumVolume = 100;

void SetText(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

} // namespace

TPlayerControls::TPlayerControls(QWidget* parent) : QWidget(parent) {
    setObjectName("PlayerControls");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    playPause_ = AddButton("btnPlayPause");
    stop_ = AddButton("btnStop");
    layout->addWidget(playPause_);
    layout->addWidget(stop_);
    layout->addStretch(1);
    mute_ = AddButton("btnMute");
    mute_->setCheckable(true);
    layout->addWidget(mute_);

    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName("sldVolume");
    volume_->setRange(0, MaximumVolume);
    volume_->setValue(MaximumVolume);
    volume_->setFocusPolicy(Qt::NoFocus);
    volume_->setMaximumWidth(100);
    layout->addWidget(volume_);

    fullScreen_ = AddButton("btnFullScreen");
    fullScreen_->setCheckable(true);
    layout->addWidget(fullScreen_);

    connect(playPause_, &QToolButton::clicked, this, &TPlayerControls::PlayPauseClicked);
    connect(stop_, &QToolButton::clicked, this, &TPlayerControls::StopClicked);
    connect(mute_, &QToolButton::clicked, this, &TPlayerControls::MuteClicked);
    connect(volume_, &QSlider::valueChanged, this, &TPlayerControls::VolumeMoved);
    connect(fullScreen_, &QToolButton::clicked, this, &TPlayerControls::FullScreenClicked);

    stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ShowState(false, false, MaximumVolume, false);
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
    playPause_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    mute_->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    mute_->setChecked(muted);
    fullScreen_->setIcon(
        style()->standardIcon(fullScreen ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    fullScreen_->setChecked(fullScreen);
    if (!volume_->isSliderDown()) {
        // The slider follows the player without echoing the value back to it.
        const QSignalBlocker blocker(volume_);
        volume_->setValue(volume);
    }
    Retranslate();
}

void TPlayerControls::Retranslate() {
    SetText(playPause_, playing_ ? QtText(_("Pause")) : QtText(_("Play")));
    SetText(stop_, QtText(_("Stop")));
    SetText(mute_, QtText(_("Mute")));
    SetText(volume_, QtText(_("Volume")));
    SetText(fullScreen_, QtText(_("Fullscreen")));
}

} // namespace vistrel
