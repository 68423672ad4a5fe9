/*
 * Answers the window's guide questions from one reading connection. Every statement is prepared
 * once in the constructor. Each method binds parameters, steps through the rows, copies the
 * columns out and resets the statement so the next call can bind again. FindChannel tries the
 * tvg-id before the name key. NowNext and Programmes look back no further than kLongestProgramme
 * before the asked time, so a programme that started earlier than that is not found.
 */
#include "guide/GuideReader.h"

#include "guide/GuideMatching.h"

namespace vistrel {

namespace {

// Programmes longer than this are not looked for behind the asked time.
constexpr std::int64_t kLongestProgramme = 24 * 3600;

} // namespace

// database_ is declared before the statements, so it is open before any of them takes its Handle.
// The now_ query picks the latest start at or before ?2 that is still on or has no stop. For
// example, at time 1000, a programme from 900 with stop 0 and one from 950 to 1100 give the one
// from 950. span_ takes starts before the end of the range that either fall inside it or are still
// running at `from`.
TGuideReader::TGuideReader(const std::string& path)
    : database_(path, false),
      byId_(database_.Handle(), "SELECT c.id FROM channels c JOIN guides g ON g.id = c.guide_id "
                                "WHERE c.xmltv_id = ?1 COLLATE NOCASE ORDER BY g.id, c.id LIMIT 1"),
      byName_(database_.Handle(),
              "SELECT c.id FROM channel_names n JOIN channels c ON c.id = n.channel_id "
              "JOIN guides g ON g.id = c.guide_id WHERE n.match_key = ?1 ORDER BY g.id, c.id LIMIT 1"),
      now_(database_.Handle(),
           "SELECT start, stop, title, sub_title, description FROM programmes "
           "WHERE channel_id = ?1 AND start <= ?2 AND start > ?3 AND (stop > ?2 OR stop = 0) "
           "ORDER BY start DESC LIMIT 1"),
      next_(database_.Handle(), "SELECT start, stop, title, sub_title, description FROM programmes "
                                "WHERE channel_id = ?1 AND start > ?2 ORDER BY start LIMIT 1"),
      span_(database_.Handle(),
            "SELECT start, stop, title, sub_title, description FROM programmes "
            "WHERE channel_id = ?1 AND start < ?3 AND start > ?4 AND (start >= ?2 OR stop > ?2 OR stop = 0) "
            "ORDER BY start"),
      icons_(database_.Handle(), "SELECT src FROM channel_icons WHERE channel_id = ?1 ORDER BY rowid"),
      logo_(database_.Handle(), "SELECT icon FROM channels WHERE id = ?1") {}

std::optional<TGuideChannelId> TGuideReader::FindChannel(const std::optional<std::string>& tvgId,
                                                         std::string_view name) {
    std::optional<TGuideChannelId> found;
    // An absent or empty tvg-id goes straight to the name match.
    if (tvgId && !tvgId->empty()) {
        byId_.Bind(1, *tvgId);
        if (byId_.Step()) {
            found = byId_.Integer(0);
        }
        // The reset runs whether or not a row came back, so the next call starts a fresh
        // execution.
        byId_.Reset();
        if (found) {
            return found;
        }
    }
    const std::string key = GuideMatchKey(name);
    // A name that yields no key matches nothing, rather than any row whose key is empty.
    if (key.empty()) {
        return std::nullopt;
    }
    byName_.Bind(1, key);
    if (byName_.Step()) {
        found = byName_.Integer(0);
    }
    byName_.Reset();
    return found;
}

// Column order follows the SELECT lists of now_, next_ and span_.
TGuideProgramme TGuideReader::ReadProgramme(TGuideStatement& statement) {
    return {statement.Integer(0), statement.Integer(1), statement.Text(2), statement.Text(3),
            statement.Text(4)};
}

TGuideNowNext TGuideReader::NowNext(TGuideChannelId channel, std::int64_t time) {
    TGuideNowNext result;
    // For time 100000, ?3 is 13600, so only starts in (13600, 100000] count.
    now_.Bind(1, channel).Bind(2, time).Bind(3, time - kLongestProgramme);
    if (now_.Step()) {
        result.Now = ReadProgramme(now_);
    }
    now_.Reset();
    // Next is the first start after time, whether or not a programme is on now, so a gap still
    // yields the coming programme.
    next_.Bind(1, channel).Bind(2, time);
    if (next_.Step()) {
        result.Next = ReadProgramme(next_);
    }
    next_.Reset();
    return result;
}

std::vector<TGuideProgramme> TGuideReader::Programmes(TGuideChannelId channel, std::int64_t from,
                                                      std::int64_t to) {
    std::vector<TGuideProgramme> programmes;
    // For from 86400 and to 172800, the starts looked at lie in (0, 172800).
    span_.Bind(1, channel).Bind(2, from).Bind(3, to).Bind(4, from - kLongestProgramme);
    while (span_.Step()) {
        programmes.push_back(ReadProgramme(span_));
    }
    span_.Reset();
    return programmes;
}

std::vector<std::string> TGuideReader::Icons(TGuideChannelId channel) {
    std::vector<std::string> icons;
    icons_.Bind(1, channel);
    while (icons_.Step()) {
        icons.push_back(icons_.Text(0));
    }
    icons_.Reset();
    return icons;
}

std::string TGuideReader::Logo(TGuideChannelId channel) {
    std::string logo;
    logo_.Bind(1, channel);
    if (logo_.Step()) {
        logo = logo_.Text(0);
    }
    logo_.Reset();
    return logo;
}

std::vector<TGuideInfo> TGuideReader::Guides() {
    // Prepared on each call and finalised at return rather than kept as a member.
    TGuideStatement list(database_.Handle(),
                         "SELECT source, last_update, channel_count, incomplete FROM guides ORDER BY id");
    std::vector<TGuideInfo> guides;
    while (list.Step()) {
        guides.push_back({list.Text(0), list.Integer(1), list.Integer(2), list.Integer(3) != 0});
    }
    return guides;
}

} // namespace vistrel
