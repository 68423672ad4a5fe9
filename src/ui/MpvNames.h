#pragma once

// Every name of an mpv option, property and command that the player uses, in one place.
namespace vistrel::mpv_names {

// Options set once, before the player starts.
inline constexpr const char* OptionVideoOutput = "vo";
inline constexpr const char* OptionYtdl = "ytdl";
inline constexpr const char* OptionHardwareDecodingInterop = "gpu-hwdec-interop";
inline constexpr const char* OptionNetworkTimeout = "network-timeout";
inline constexpr const char* OptionDefaultBindings = "input-default-bindings";
inline constexpr const char* OptionVideoWindowKeyboard = "input-vo-keyboard";
inline constexpr const char* OptionIdle = "idle";
inline constexpr const char* OptionKeepOpen = "keep-open";
inline constexpr const char* OptionTerminal = "terminal";
inline constexpr const char* OptionAudioFallbackToNull = "audio-fallback-to-null";
inline constexpr const char* OptionAudioOutput = "ao";
inline constexpr const char* AudioOutputs = "pipewire,pulse,alsa,jack";
inline constexpr const char* OptionLoadScripts = "load-scripts";
inline constexpr const char* OptionOnScreenController = "osc";
inline constexpr const char* OptionStatsOverlay = "load-stats-overlay";
inline constexpr const char* OptionConsole = "load-osd-console";
inline constexpr const char* OptionAutoProfiles = "load-auto-profiles";

// Properties the player watches or changes.
inline constexpr const char* PropertyPause = "pause";
inline constexpr const char* PropertyMute = "mute";
inline constexpr const char* PropertyVolume = "volume";
inline constexpr const char* PropertyTrackList = "track-list";
inline constexpr const char* PropertyAudioTrack = "aid";
inline constexpr const char* PropertySeekable = "seekable";
inline constexpr const char* PropertyPartiallySeekable = "partially-seekable";
inline constexpr const char* PropertyIdleActive = "idle-active";

// Commands.
inline constexpr const char* CommandLoadFile = "loadfile";
inline constexpr const char* CommandStop = "stop";
inline constexpr const char* LoadFileReplace = "replace";

// Fields of the nodes mpv hands back.
inline constexpr const char* FieldPlaylistEntryId = "playlist_entry_id";
inline constexpr const char* FieldTrackId = "id";
inline constexpr const char* FieldTrackType = "type";
inline constexpr const char* FieldTrackTitle = "title";
inline constexpr const char* FieldTrackLanguage = "lang";
inline constexpr const char* FieldTrackSelected = "selected";
inline constexpr const char* TrackTypeAudio = "audio";

// Messages at these levels and above are kept as the reason of a failure.
inline constexpr const char* LogLevelForReasons = "warn";

} // namespace vistrel::mpv_names
