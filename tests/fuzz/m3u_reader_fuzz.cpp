// The playlist reading of any bytes: it refuses them or gives whole channels. Every channel has
// well-formed UTF-8 texts, an address the player is given, a group that is neither empty nor
// holds a separator, and extras of its own; a channel that is not the playlist's has none. Headers
// hold no control characters, which would end a request's header early. Every vector level the
// processor runs reads the bytes alike.

#include "FuzzCheck.h"

#include "../core/PlaylistText.h"
#include "core/M3uReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vistrel;

namespace {
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckPlaylist(const TPlaylist& playlist) {
    FUZZ_CHECK(playlist.EntryCount() > 0);
    FUZZ_CHECK(playlist.GroupCount() > 0);
    FUZZ_CHECK(IsUtf8(playlist.GuideAddress()));
    int channels = 0;
    for (int group = 0; group < playlist.GroupCount(); ++group) {
        const TChannelList& list = playlist.Groups(group);
        FUZZ_CHECK(list.Count() > 0);
        FUZZ_CHECK(!list.Name().empty());
        FUZZ_CHECK(list.Name().find(';') == std::string::npos);
        FUZZ_CHECK(IsUtf8(list.Name()));
        for (int i = 0; i < list.Count(); ++i, ++channels) {
            const TChannel& channel = list.Items(i);
            FUZZ_CHECK(IsPlayableAddress(channel.Link()));
            FUZZ_CHECK(!channel.Name().empty());
            FUZZ_CHECK(IsUtf8(channel.Name()) && IsUtf8(channel.Link()));
            FUZZ_CHECK(channel.Link().find_first_of("\r\n|") == std::string_view::npos);
            std::optional<TPlaylistEntryInfo> info = playlist.InfoOf(channel);
            FUZZ_CHECK(info.has_value());
            FUZZ_CHECK(IsUtf8(info->tvgId) && IsUtf8(info->tvgName) && IsUtf8(info->logo));
            for (const std::string& header :
                 {info->headers.userAgent, info->headers.referrer, info->headers.origin}) {
                FUZZ_CHECK(IsUtf8(header));
                for (char c : header) {
                    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
                }
            }
            FUZZ_CHECK(!playlist.InfoOf(TChannel(channel)).has_value());
        }
    }
    FUZZ_CHECK(channels >= playlist.EntryCount());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Read as a local file and as one fetched from an address, where relative addresses count.
    for (const char* base : {"", "http://127.0.0.1:8080/lists/tv.m3u?key=1"}) {
        std::string first;
        for (TVectorLevel level : {TVectorLevel::Baseline, TVectorLevel::Avx2, TVectorLevel::Avx512}) {
            std::string reading;
            try {
                std::unique_ptr<TPlaylist> playlist = ReadM3u(bytes, "fuzz", base, level);
                CheckPlaylist(*playlist);
                reading = test::Describe(*playlist);
            } catch (const EPlaylistFormat& refused) {
                FUZZ_CHECK(std::string_view(refused.what()).size() > 0);
                reading = std::string("refused: ") + refused.what();
            }
            if (level == TVectorLevel::Baseline) {
                first = reading;
            } else {
                FUZZ_CHECK(reading == first);
            }
        }
    }
    return 0;
}
