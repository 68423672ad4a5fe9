#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

namespace vistrel {

struct TStreamHeaders;

// The player that the main window shows in its player box: it opens a stream address, shows
// the picture with its own controls and reports a failure to play. Made by the player factory.
class TPlayerWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Opens the address in place of whatever plays now, without stopping first.
    virtual void Play(const std::string& link) = 0;
    // Opens the address asking for it with these headers; the next address goes without them.
    virtual void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) = 0;
    // Puts the player's own texts into the current interface language.
    virtual void Retranslate() = 0;
    // Pictures drawn of the address given last.
    virtual std::int64_t FramesDrawn() const = 0;
    // Sets the volume (0 to 100) and mute, as the user left them in an earlier run.
    virtual void SetSound(int volume, bool muted) = 0;

signals:
    // The address given last cannot be played (once per address); reason is the player
    // library's account of why, untranslated.
    void MediaError(const QString& reason);
    // The first picture of the address given last is on the screen.
    void FirstFrame();
    // The volume or mute changed, by the user or by SetSound.
    void SoundChanged(int volume, bool muted);
    // Page Down and Page Up on the picture: the user zaps to the next or previous channel.
    void NextChannelRequested();
    void PreviousChannelRequested();
};

} // namespace vistrel
