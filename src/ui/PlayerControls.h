#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

namespace vistrel {

// The strip under the picture: play/pause, stop, mute with a volume slider, and fullscreen.
// It only shows the state it is given and reports clicks; it never takes the keyboard focus,
// so the player's keys keep working. Its pictures are drawn in its own text colour, which the
// skin or the desktop's palette gives together with the background.
class TPlayerControls : public QWidget {
    Q_OBJECT

public:
    explicit TPlayerControls(QWidget* parent = nullptr);

    void ShowState(bool playing, bool muted, int volume, bool fullScreen);
    void Retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    void PlayPauseClicked();
    void StopClicked();
    void MuteClicked();
    void VolumeMoved(int volume);
    void FullScreenClicked();

private:
    QToolButton* AddButton(const char* name);
    void ShowIcons();

    QToolButton* playPause_;
    QToolButton* stop_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* fullScreen_;
    bool playing_ = false;
    bool muted_ = false;
    bool fullScreenShown_ = false;
};

} // namespace vistrel
