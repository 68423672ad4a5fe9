#pragma once

#include "guide/GuideDatabase.h"
#include "guide/GuideTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The main thread's reading connection to the guide database, with its statements prepared once.
// Open it after the background connection, which checks the file and rebuilds it when damaged.
// Reads see the last committed import; an import running at the same time never blocks them.
class TGuideReader {
public:
    explicit TGuideReader(const std::string& path);

    // The guide channel of a playlist channel: by its tvg-id when the playlist gives one that a
    // guide knows, else by its name against the guides' display names (without regard to case,
    // spaces and punctuation). The guide added first wins where several know the channel.
    std::optional<TGuideChannelId> FindChannel(const std::optional<std::string>& tvgId,
                                               std::string_view name);

    // The programme on at the time and the one after it.
    TGuideNowNext NowNext(TGuideChannelId channel, std::int64_t time);
    // Programmes on air in [from, to), in time order: the one still running at `from` comes
    // first, so that a day's list starts with what is on just after midnight.
    std::vector<TGuideProgramme> Programmes(TGuideChannelId channel, std::int64_t from, std::int64_t to);
    std::vector<std::string> Icons(TGuideChannelId channel);
    // The channel's logo address: its first http(s) icon; empty for none.
    std::string Logo(TGuideChannelId channel);
    std::vector<TGuideInfo> Guides();

private:
    TGuideProgramme ReadProgramme(TGuideStatement& statement);

    TGuideDatabase database_;
    TGuideStatement byId_;
    TGuideStatement byName_;
    TGuideStatement now_;
    TGuideStatement next_;
    TGuideStatement span_;
    TGuideStatement icons_;
    TGuideStatement logo_;
};

} // namespace vistrel
