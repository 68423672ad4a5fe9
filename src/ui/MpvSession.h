#pragma once

#include "ui/MpvHandles.h"
#include "ui/PlayerAudioTrack.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>


namespace vistrel {

// One libmpv player: its options, the commands the controls send, and the events it reports,
// drained on the main thread. Every call returns at once; nothing here waits for the network.
class TMpvSession : public QObject {
    Q_OBJECT

public:
    // Seconds the player waits for a silent server before it gives up on the address.
    static constexpr int kNetworkTimeoutSeconds = 10;

    // Throws Exception when libmpv cannot be created or started.
    explicit TMpvSession(QObject* parent = nullptr);
    ~TMpvSession() override;
    TMpvSession(const TMpvSession&) = delete;
    TMpvSession& operator=(const TMpvSession&) = delete;

    mpv_handle* Handle() const { return handle_.get(); }

    // mpv options that hold for one address only, as name and value.
    using TFileOptions = std::vector<std::pair<std::string, std::string>>;

    // Opens the address in place of whatever plays now, with options of its own; the next address
    // starts with the player's own options again.
    void Load(const std::string& link, const TFileOptions& fileOptions = {});
    void Stop();
    void SetPaused(bool paused);
    void SetMuted(bool muted);
    void SetVolume(int volume);
    void SelectAudioTrack(std::int64_t id);

    const std::string& Link() const { return link_; }
    bool Paused() const { return paused_; }
    bool Muted() const { return muted_; }
    int Volume() const { return volume_; }
    // True while no address plays: before the first, after Stop and after an end or a failure.
    bool Idle() const { return idle_; }
    const std::vector<TAudioTrack>& AudioTracks() const { return audioTracks_; }
    // Frames drawn of the current address.
    std::int64_t FramesDrawn() const { return framesDrawn_; }

public slots:
    // The video output drew a new picture.
    void CountFrame();

signals:
    // The current address cannot be played, or its live stream ended; reason is mpv's account.
    void Failed(const QString& reason);
    // The first picture of the current address was drawn.
    void FirstFrame();
    // Pause, mute, volume, audio tracks or idleness changed.
    void StateChanged();

private:
    void PostDrain();
    Q_INVOKABLE void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void HandleEndFile(const mpv_event& event);
    void HandleProperty(const mpv_event& event);
    void ReportFailure(const QString& reason);
    bool IsCurrentEntry(std::int64_t id) const;
    std::uint64_t ReplyFor(std::uint64_t kind) const;

    TMpvHandle handle_;
    std::atomic<bool> drainPosted_{false};
    bool draining_ = false;

    std::string link_;
    std::uint64_t loadGeneration_ = 0;
    // Playlist entries of the current address (more than one when the address was a playlist).
    std::int64_t firstEntry_ = -1;
    std::int64_t lastEntry_ = -1;
    bool started_ = false;
    bool pictureExpected_ = false;
    bool failureReported_ = false;
    bool seekable_ = false;
    bool seekableKnown_ = false;
    bool partiallySeekable_ = false;
    // mpv's latest warnings and errors since the address was given.
    QStringList messages_;
    // The failure of the current address, reported when the events waiting have been read.
    QString endedWith_;
    std::int64_t framesDrawn_ = 0;

    bool paused_ = false;
    bool muted_ = false;
    int volume_ = 100;
    bool idle_ = true;
    std::vector<TAudioTrack> audioTracks_;
};

} // namespace vistrel
