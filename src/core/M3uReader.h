#pragma once

#include "core/Playlist.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vistrel {

// The bytes are not a playlist at all (a web page, binary data, nothing, no stream address); what()
// is a short English reason.
class EPlaylistFormat : public std::runtime_error {
public:
    explicit EPlaylistFormat(const std::string& reason) : std::runtime_error(reason) {}
};

// The vector instructions a reading uses. Readings at every level give the same playlist; the
// widest that the processor runs is the fastest.
enum class TVectorLevel { Baseline, Avx2, Avx512 };

// The widest level this processor runs.
TVectorLevel SupportedVectorLevel();

// Reads an M3U or M3U8 playlist. `name` names the group of the entries without one; `baseAddress`
// is the address the bytes were fetched from (empty for a local file), against which relative
// addresses are resolved. Invalid UTF-8 is replaced by U+FFFD. `level` is for the tests; a level the
// processor does not run reads at the widest it runs. Pure; safe on any thread.
std::unique_ptr<TPlaylist> ReadM3u(std::string_view bytes, const std::string& name, const std::string& baseAddress,
                                   TVectorLevel level = SupportedVectorLevel());

// The name of a playlist from its source: a file's name without its extension, or an address's
// host.
std::string PlaylistNameFor(const std::string& source);

// The address resolved against a base address as a browser does; the address itself when it has
// a scheme or the base is empty.
std::string ResolveAddress(std::string_view address, std::string_view base);

// The scheme of an address, without its colon; empty when it has none.
std::string_view SchemeOf(std::string_view address);

// Whether the player is given addresses of this kind: http, https, rtmp, rtsp, udp, rtp, mms and
// mmsh, in any letter case.
bool IsPlayableAddress(std::string_view address);

} // namespace vistrel
