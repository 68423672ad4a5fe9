#pragma once

#include "ui/PlayerAudioTrack.h"
#include "ui/PlayerWidget.h"

#include <QPointer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace vistrel {

class TMpvSession;
class TPictureFrame;
class TMpvVideoWidget;
class TPlayerControls;

// The player on libmpv: the picture, drawn through mpv's render API, with the controls strip
// under it, the keys (Space, M, F, Escape, Up and Down for the volume, Page Up and Page Down to
// zap), double-click for fullscreen and the right-click menu.
class TMpvPlayerWidget : public TPlayerWidget {
    Q_OBJECT

public:
    // Throws Exception when libmpv cannot be started.
    explicit TMpvPlayerWidget(QWidget* parent = nullptr);
    ~TMpvPlayerWidget() override;

    void Play(const std::string& link) override;
    // The mpv options for one address that send these headers.
    static std::vector<std::pair<std::string, std::string>> HeaderOptions(const TStreamHeaders& headers);
    void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) override;
    void Retranslate() override;
    std::int64_t FramesDrawn() const override;
    void SetSound(int volume, bool muted) override;

    bool IsFullScreen() const { return fullScreenWindow_ != nullptr; }
    void SetFullScreen(bool fullScreen);
    void TogglePause();
    void Stop();
    void ToggleMute();
    void SetVolume(int volume);
    // The address given last, also while it is stopped or failed.
    const std::string& Link() const { return link_; }
    // The player's state as mpv last reported it.
    bool IsIdle() const;
    bool IsPaused() const;
    bool IsMuted() const;
    int Volume() const;
    const std::vector<TAudioTrack>& AudioTracks() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(const std::string& link, std::vector<std::pair<std::string, std::string>> options);
    void StartRender();
    void ReportRenderFailure();
    void ShowState();
    void ShowContextMenu(const QPoint& globalPosition);
    bool HandleKey(int key);
    void StepVolume(int step);
    void ShowPictureFocus();

    std::unique_ptr<TMpvSession> session_;
    QVBoxLayout* layout_;
    // The picture and the strip; in fullscreen it covers the whole top-level window.
    TPictureFrame* frame_;
    TMpvVideoWidget* video_;
    TPlayerControls* controls_;
    std::string link_;
    std::string pendingLink_;
    // The options that go with link_ alone (its headers), also when it is opened again.
    std::vector<std::pair<std::string, std::string>> linkOptions_;
    QString renderFailure_;
    QPointer<QWidget> fullScreenWindow_;
    Qt::WindowStates stateBeforeFullScreen_;
    // The volume asked of mpv last, until mpv reports it: keys pressed in a row step from it.
    int requestedVolume_ = -1;
    int reportedVolume_ = -1;
    bool reportedMuted_ = false;
};

} // namespace vistrel
