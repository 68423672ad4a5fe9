#include "ui/MpvSession.h"

#include "platform/Exception.h"
#include "platform/FreedMemory.h"
#include "ui/MpvLibrary.h"
#include "ui/MpvNames.h"
#include "ui/PlayerTexts.h"

#include <QMetaObject>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mpv/client.h>

namespace vistrel {

namespace {

using namespace mpv_names;

// How many of mpv's latest messages a failure report carries.
constexpr int kMessagesKept = 8;

enum ObservedProperty : std::uint64_t {
    ObservePause = 1,
    ObserveMute,
    ObserveVolume,
    ObserveTrackList,
    ObserveIdle,
};

// Replies to requests about one address carry the address's load generation above this kind.
enum ReplyKind : std::uint64_t {
    ReplyLoad = 1,
    ReplySeekable,
    ReplyPartiallySeekable,
};
constexpr int kReplyKindBits = 8;

const mpv_node* MapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP || map.u.list == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0) {
            return &map.u.list->values[i];
        }
    }
    return nullptr;
}

QString MapString(const mpv_node& map, const char* key) {
    const mpv_node* value = MapValue(map, key);
    return value != nullptr && value->format == MPV_FORMAT_STRING ? QString::fromUtf8(value->u.string)
                                                                  : QString();
}

std::vector<TAudioTrack> ReadAudioTracks(const mpv_node& list) {
    std::vector<TAudioTrack> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY || list.u.list == nullptr) {
        return tracks;
    }
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& track = list.u.list->values[i];
        const mpv_node* id = MapValue(track, FieldTrackId);
        const mpv_node* selected = MapValue(track, FieldTrackSelected);
        if (MapString(track, FieldTrackType) != TrackTypeAudio || id == nullptr ||
            id->format != MPV_FORMAT_INT64) {
            continue;
        }
        tracks.push_back(
            {id->u.int64, MapString(track, FieldTrackTitle), MapString(track, FieldTrackLanguage),
             selected != nullptr && selected->format == MPV_FORMAT_FLAG && selected->u.flag != 0});
    }
    return tracks;
}

void SetOption(mpv_handle* handle, const char* name, const char* value) {
    const int status = Mpv().SetOptionString(handle, name, value);
    if (status < 0) {
        throw Exception(std::string("the player option ") + name +
                        " could not be set: " + Mpv().ErrorString(status));
    }
}

} // namespace

TMpvSession::TMpvSession(QObject* parent) : QObject(parent) {
    // libmpv refuses to start unless numbers are formatted the C way; Qt sets the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    handle_.reset(Mpv().Create());
    if (!handle_) {
        throw Exception("the player library could not be created");
    }
    SetOption(handle_.get(), OptionVideoOutput, "libmpv");
    SetOption(handle_.get(), OptionYtdl, "no");
    SetOption(handle_.get(), OptionHardwareDecodingInterop, "no");
    SetOption(handle_.get(), OptionNetworkTimeout, std::to_string(kNetworkTimeoutSeconds).c_str());
    SetOption(handle_.get(), OptionDefaultBindings, "no");
    SetOption(handle_.get(), OptionVideoWindowKeyboard, "no");
    SetOption(handle_.get(), OptionIdle, "yes");
    SetOption(handle_.get(), OptionKeepOpen, "no");
    SetOption(handle_.get(), OptionTerminal, "no");
    // A computer without a sound device still shows the picture.
    SetOption(handle_.get(), OptionAudioFallbackToNull, "yes");
    // The sound systems of a Linux desktop, in mpv's own order. Without a sound device mpv
    // would go on to SDL, whose start can wait on the session bus for good and stall the
    // player with it. A build of mpv that lacks one of them keeps its own list.
    Mpv().SetOptionString(handle_.get(), OptionAudioOutput, AudioOutputs);
    // mpv's own scripts (on-screen controller, statistics, console) have nothing to do here:
    // the window draws its own controls. Builds without scripting lack these options.
    for (const char* option : {OptionLoadScripts, OptionOnScreenController, OptionStatsOverlay,
                               OptionConsole, OptionAutoProfiles}) {
        Mpv().SetOptionString(handle_.get(), option, "no");
    }
    const int status = Mpv().Initialize(handle_.get());
    if (status < 0) {
        throw Exception(std::string("the player library could not be started: ") +
                        Mpv().ErrorString(status));
    }
    Mpv().RequestLogMessages(handle_.get(), LogLevelForReasons);
    Mpv().ObserveProperty(handle_.get(), ObservePause, PropertyPause, MPV_FORMAT_FLAG);
    Mpv().ObserveProperty(handle_.get(), ObserveMute, PropertyMute, MPV_FORMAT_FLAG);
    Mpv().ObserveProperty(handle_.get(), ObserveVolume, PropertyVolume, MPV_FORMAT_DOUBLE);
    Mpv().ObserveProperty(handle_.get(), ObserveTrackList, PropertyTrackList, MPV_FORMAT_NODE);
    Mpv().ObserveProperty(handle_.get(), ObserveIdle, PropertyIdleActive, MPV_FORMAT_FLAG);
    // mpv's threads only ask the main thread to look at the events; it reads them itself.
    Mpv().SetWakeupCallback(
        handle_.get(), [](void* session) { static_cast<TMpvSession*>(session)->PostDrain(); }, this);
}

TMpvSession::~TMpvSession() {
    Mpv().SetWakeupCallback(handle_.get(), nullptr, nullptr);
}

void TMpvSession::PostDrain() {
    if (!drainPosted_.exchange(true)) {
        QMetaObject::invokeMethod(this, "DrainEvents", Qt::QueuedConnection);
    }
}

namespace {
// mpv's key=value list, each value given with its length ("%5%hello"), so that commas, quotes and
// equals signs in a value stay part of it.
std::string FileOptionList(const TMpvSession::TFileOptions& options) {
    std::string list;
    for (const auto& [name, value] : options) {
        if (!list.empty()) {
            list += ',';
        }
        list += name + "=%" + std::to_string(value.size()) + '%' + value;
    }
    return list;
}
} // namespace

void TMpvSession::Load(const std::string& link, const TFileOptions& fileOptions) {
    link_ = link;
    ++loadGeneration_;
    firstEntry_ = lastEntry_ = -1;
    started_ = failureReported_ = pictureExpected_ = false;
    seekableKnown_ = seekable_ = partiallySeekable_ = false;
    framesDrawn_ = 0;
    messages_.clear();
    endedWith_.clear();
    const std::string optionList = FileOptionList(fileOptions);
    const char* command[] = {CommandLoadFile, link.c_str(), LoadFileReplace,
                             optionList.empty() ? nullptr : optionList.c_str(), nullptr};
    const int status = Mpv().CommandAsync(handle_.get(), ReplyFor(ReplyLoad), command);
    if (status < 0) {
        ReportFailure(QString::fromUtf8(Mpv().ErrorString(status)));
    }
}

void TMpvSession::Stop() {
    const char* command[] = {CommandStop, nullptr};
    Mpv().CommandAsync(handle_.get(), 0, command);
}

void TMpvSession::SetPaused(bool paused) {
    int flag = paused ? 1 : 0;
    Mpv().SetPropertyAsync(handle_.get(), 0, PropertyPause, MPV_FORMAT_FLAG, &flag);
}

void TMpvSession::SetMuted(bool muted) {
    int flag = muted ? 1 : 0;
    Mpv().SetPropertyAsync(handle_.get(), 0, PropertyMute, MPV_FORMAT_FLAG, &flag);
}

void TMpvSession::SetVolume(int volume) {
    double value = volume;
    Mpv().SetPropertyAsync(handle_.get(), 0, PropertyVolume, MPV_FORMAT_DOUBLE, &value);
}

void TMpvSession::SelectAudioTrack(std::int64_t id) {
    std::int64_t value = id;
    Mpv().SetPropertyAsync(handle_.get(), 0, PropertyAudioTrack, MPV_FORMAT_INT64, &value);
}

void TMpvSession::CountFrame() {
    if (!pictureExpected_) {
        return;
    }
    ++framesDrawn_;
    if (framesDrawn_ == 1) {
        // The previous stream's buffers are gone by now.
        platform::ReturnFreedMemory();
        emit FirstFrame();
    }
}

void TMpvSession::DrainEvents() {
    drainPosted_ = false;
    if (draining_) {
        return;
    }
    draining_ = true;
    for (;;) {
        const mpv_event* event = Mpv().WaitEvent(handle_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            break;
        }
        HandleEvent(*event);
    }
    draining_ = false;
    // mpv hands out its messages after its other events, so the account of a failure is complete
    // only once everything waiting has been read.
    if (!endedWith_.isEmpty()) {
        QStringList reason{endedWith_};
        reason.append(messages_);
        endedWith_.clear();
        ReportFailure(reason.join('\n'));
    }
}

std::uint64_t TMpvSession::ReplyFor(std::uint64_t kind) const {
    return (loadGeneration_ << kReplyKindBits) | kind;
}

bool TMpvSession::IsCurrentEntry(std::int64_t id) const {
    return firstEntry_ >= 0 && id >= firstEntry_ && id <= lastEntry_;
}

void TMpvSession::HandleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == ReplyFor(ReplyLoad)) {
            if (event.error < 0) {
                ReportFailure(QString::fromUtf8(Mpv().ErrorString(event.error)));
                break;
            }
            const auto* reply = static_cast<const mpv_event_command*>(event.data);
            const mpv_node* id = reply != nullptr ? MapValue(reply->result, FieldPlaylistEntryId) : nullptr;
            if (id != nullptr && id->format == MPV_FORMAT_INT64) {
                firstEntry_ = lastEntry_ = id->u.int64;
            }
        }
        break;
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (IsCurrentEntry(start->playlist_entry_id)) {
            started_ = true;
            pictureExpected_ = false;
            seekableKnown_ = false;
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        // Pictures of the address that played before may still be drawn until this point.
        pictureExpected_ = started_;
        break;
    case MPV_EVENT_FILE_LOADED:
        // Whether the stream is live is asked once it is open: the answer is gone after its end.
        if (started_) {
            Mpv().GetPropertyAsync(handle_.get(), ReplyFor(ReplySeekable), PropertySeekable, MPV_FORMAT_FLAG);
            Mpv().GetPropertyAsync(handle_.get(), ReplyFor(ReplyPartiallySeekable), PropertyPartiallySeekable,
                                   MPV_FORMAT_FLAG);
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (event.error < 0 || property->format != MPV_FORMAT_FLAG) {
            break;
        }
        const bool flag = *static_cast<const int*>(property->data) != 0;
        if (event.reply_userdata == ReplyFor(ReplySeekable)) {
            seekable_ = flag;
            seekableKnown_ = true;
        } else if (event.reply_userdata == ReplyFor(ReplyPartiallySeekable)) {
            partiallySeekable_ = flag;
        }
        break;
    }
    case MPV_EVENT_END_FILE:
        HandleEndFile(event);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        messages_.append(QString::fromUtf8(message->prefix) + ": " +
                         QString::fromUtf8(message->text).trimmed());
        while (messages_.size() > kMessagesKept) {
            messages_.removeFirst();
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        HandleProperty(event);
        break;
    default:
        break;
    }
}

void TMpvSession::HandleEndFile(const mpv_event& event) {
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    if (!IsCurrentEntry(end->playlist_entry_id)) {
        return;
    }
    switch (end->reason) {
    case MPV_END_FILE_REASON_REDIRECT:
        // The address was a playlist: its entries play in its place.
        if (end->playlist_insert_num_entries > 0) {
            firstEntry_ = end->playlist_insert_id;
            lastEntry_ = end->playlist_insert_id + end->playlist_insert_num_entries - 1;
        }
        break;
    case MPV_END_FILE_REASON_ERROR:
        // mpv goes on with the next entry of a playlist; only the last one's failure counts.
        if (end->playlist_entry_id == lastEntry_) {
            endedWith_ = QString::fromUtf8(Mpv().ErrorString(end->error));
        }
        break;
    case MPV_END_FILE_REASON_EOF:
        // A television channel does not end: a live stream that ends has stopped delivering.
        if (end->playlist_entry_id == lastEntry_ && (!seekableKnown_ || !seekable_ || partiallySeekable_)) {
            endedWith_ = QtText(_("The stream ended."));
        }
        break;
    default:
        break;
    }
}

void TMpvSession::HandleProperty(const mpv_event& event) {
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    const bool hasFlag = property->format == MPV_FORMAT_FLAG;
    const bool flag = hasFlag && *static_cast<const int*>(property->data) != 0;
    switch (event.reply_userdata) {
    case ObservePause:
        paused_ = flag;
        break;
    case ObserveMute:
        muted_ = flag;
        break;
    case ObserveVolume:
        if (property->format == MPV_FORMAT_DOUBLE) {
            volume_ = static_cast<int>(std::lround(*static_cast<const double*>(property->data)));
        }
        break;
    case ObserveTrackList:
        audioTracks_ = property->format == MPV_FORMAT_NODE
                           ? ReadAudioTracks(*static_cast<const mpv_node*>(property->data))
                           : std::vector<TAudioTrack>();
        break;
    case ObserveIdle:
        idle_ = flag;
        break;
    default:
        return;
    }
    emit StateChanged();
}

void TMpvSession::ReportFailure(const QString& reason) {
    if (failureReported_) {
        return;
    }
    failureReported_ = true;
    // Reported from the event loop, so a receiver that opens a message box never runs inside the
    // drain; a failure of an address that was replaced meanwhile is dropped.
    const std::uint64_t generation = loadGeneration_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, reason] {
            if (generation == loadGeneration_) {
                emit Failed(reason);
            }
        },
        Qt::QueuedConnection);
}

} // namespace vistrel
