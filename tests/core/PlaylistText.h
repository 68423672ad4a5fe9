/*
 * Renders a TPlaylist as plain text so that a test can compare a whole parsed playlist against one
 * expected string. Guide addresses come first, the skipped count only when it is not zero, then
 * each group under a bracketed header with one "name = link" line per channel, followed by the
 * channel's info extras or "(no info)" when the playlist has none for it.
 */
#pragma once

#include "core/Playlist.h"

#include <optional>
#include <string>
#include <string_view>

namespace vistrel::test {

// The playlist as text: the guide addresses, the skipped count, then each group with its channels
// and every extra that is present.
inline std::string Describe(const TPlaylist& playlist) {
    std::string out;
    for (const std::string& guide : playlist.GuideAddresses()) {
        out += "guide " + guide + "\n";
    }
    if (playlist.SkippedCount() != 0) {
        out += "skipped " + std::to_string(playlist.SkippedCount()) + "\n";
    }
    for (int group = 0; group < playlist.GroupCount(); ++group) {
        const TChannelList& channels = playlist.Groups(group);
        out += "[" + channels.Name() + "]\n";
        for (int i = 0; i < channels.Count(); ++i) {
            const TChannel& channel = channels.Items(i);
            out += std::string(channel.Name()) + " = " + std::string(channel.Link());
            std::optional<TPlaylistEntryInfo> info = playlist.InfoOf(channel);
            // InfoOf is asked per channel object; an empty optional is shown as "(no info)" to
            // tell it apart from info whose fields are all empty.
            if (!info) {
                out += " (no info)";
            } else {
                // Empty extras are left out, so an empty field and a missing one render the same.
                auto extra = [&out](const char* key, std::string_view value) {
                    if (!value.empty()) {
                        out += std::string(" ") + key + "=" + std::string(value);
                    }
                };
                extra("id", info->tvgId);
                extra("tvg-name", info->tvgName);
                extra("logo", info->logo);
                extra("agent", info->headers.userAgent);
                extra("referrer", info->headers.referrer);
                extra("origin", info->headers.origin);
            }
            out += "\n";
        }
    }
    return out;
}

} // namespace vistrel::test
