/*
 * Checks a group's channel addresses in the background and sets or clears their marks in
 * TChannelMarks from each verdict, showing progress and a final tally. CheckChannels builds one
 * probe per distinct link, with headers from the opened playlists, and starts the checker through
 * the factory. The checker's handlers post to the main-thread queue, where VerdictArrived and
 * CheckEnded run. Each post carries the run number and a weak reference, so reports of an ended
 * check or a destroyed presenter are dropped. Finish, reached by cancelling, by the checker ending
 * or by an empty list, saves the marks.
 */
#include "presenters/ChannelCheckPresenter.h"

#include "core/Channel.h"
#include "core/ChannelMarks.h"
#include "core/PlaylistLibrary.h"
#include "languages/Gettext.h"
#include "threads/IMainThreadQueue.h"

#include <chrono>
#include <optional>
#include <utility>
#include <unordered_set>

namespace vistrel {

namespace {
// Fills the two %d of a text in order.
std::string FillCounts(std::string text, int first, int second) {
    // When the text has no %d left, that count is left out: a translation with one %d shows only
    // the first count.
    for (int value : {first, second}) {
        if (size_t at = text.find("%d"); at != std::string::npos) {
            text.replace(at, 2, std::to_string(value));
        }
    }
    return text;
}

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the channel's address is looked at with: the headers its playlist gives it (a favourite
// made from a playlist channel has those of the first entry with its address), as the player
// would send them.
TStreamProbe ProbeFor(const TChannel& channel, const TPlaylistLibrary* playlists) {
    TStreamProbe probe{std::string(channel.Link()), {}};
    if (playlists == nullptr) {
        return probe;
    }
    std::optional<TStreamHeaders> headers;
    // An entry found for the channel itself takes precedence over a lookup by its link.
    if (std::optional<TPlaylistEntryInfo> info = playlists->InfoOf(channel)) {
        headers = info->headers;
    } else {
        headers = playlists->HeadersForLink(channel.Link());
    }
    if (headers) {
        for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"User-Agent", headers->userAgent},
                                          {"Referer", headers->referrer},
                                          {"Origin", headers->origin}}) {
            // Empty header values are left out rather than sent as empty fields.
            if (!value.empty()) {
                probe.Headers.emplace_back(name, value);
            }
        }
    }
    return probe;
}
} // namespace

TChannelCheckPresenter::TChannelCheckPresenter(IChannelCheckView& view, TChannelMarks& marks,
                                               IMainThreadQueue& mainThread)
    : TChannelCheckPresenter(view, marks, mainThread,
                             [](std::vector<TStreamProbe> probes, TStreamChecker::TVerdictEvent onVerdict,
                                TStreamChecker::TFinishedEvent onFinished) -> std::unique_ptr<IStreamCheck> {
                                 return std::make_unique<TStreamChecker>(
                                     std::move(probes), std::move(onVerdict), std::move(onFinished));
                             }) {}

TChannelCheckPresenter::TChannelCheckPresenter(IChannelCheckView& view, TChannelMarks& marks,
                                               IMainThreadQueue& mainThread, TCheckerFactory startChecker)
    : Now(&SystemNow), view_(view), marks_(marks), mainThread_(mainThread),
      startChecker_(std::move(startChecker)), self_(std::make_shared<TChannelCheckPresenter*>(this)) {}

TChannelCheckPresenter::~TChannelCheckPresenter() {
    // Dropped first, so that reports still queued find no presenter; the marks gathered so far are
    // then saved.
    self_.reset();
    if (check_) {
        check_->Cancel();
        check_.reset();
        marks_.Save();
    }
}

void TChannelCheckPresenter::CheckChannels(const std::vector<const TChannel*>& channels) {
    if (check_) {
        return;
    }
    std::vector<TStreamProbe> probes;
    std::unordered_set<std::string_view> seen;
    links_.clear();
    links_.reserve(channels.size());
    for (const TChannel* channel : channels) {
        // Null channels, empty links and repeated links are skipped, so each link is probed once
        // and links_ keeps the same indexes as the probes.
        if (channel == nullptr || channel->Link().empty() || !seen.insert(channel->Link()).second) {
            continue;
        }
        probes.push_back(ProbeFor(*channel, playlists_));
        links_.push_back(probes.back().Link);
    }
    done_ = 0;
    failed_ = 0;
    // Each start takes a fresh run number: with run_ at 2, this check's reports carry 3, and
    // Finish moves run_ to 4 so any still queued are dropped.
    ++run_;
    if (probes.empty()) {
        // With nothing to probe, the tally "0 of 0" is shown at once and no checker is started.
        Finish();
        return;
    }
    ShowProgress();
    const std::uint64_t run = run_;
    std::weak_ptr<TChannelCheckPresenter*> self = self_;
    // The handlers capture this reference instead of this, so they never touch the presenter off
    // the main thread.
    IMainThreadQueue& mainThread = mainThread_;
    check_ = startChecker_(
        std::move(probes),
        [self, run, &mainThread](std::size_t index, const TStreamVerdict& verdict) {
            mainThread.Post([self, run, index, verdict] {
                if (auto presenter = self.lock()) {
                    (*presenter)->VerdictArrived(run, index, verdict);
                }
            });
        },
        [self, run, &mainThread](bool) {
            mainThread.Post([self, run] {
                if (auto presenter = self.lock()) {
                    (*presenter)->CheckEnded(run);
                }
            });
        });
}

void TChannelCheckPresenter::CancelCheck() {
    if (!check_) {
        return;
    }
    check_->Cancel();
    Finish();
}

void TChannelCheckPresenter::VerdictArrived(std::uint64_t run, std::size_t index,
                                            const TStreamVerdict& verdict) {
    if (run != run_ || !check_ || index >= links_.size()) {
        return;
    }
    ++done_;
    const std::string& link = links_[index];
    // Any state other than Plays or Fails counts as done but leaves the link's mark as it was.
    if (verdict.State == TStreamState::Plays) {
        marks_.Clear(link);
    } else if (verdict.State == TStreamState::Fails) {
        ++failed_;
        marks_.Set(link, TChannelMark{verdict.Reason, Now()});
    }
    ShowProgress();
}

void TChannelCheckPresenter::CheckEnded(std::uint64_t run) {
    // The checker's end matters only for the current run, and only if the check has not already
    // been cancelled.
    if (run == run_ && check_) {
        Finish();
    }
}

void TChannelCheckPresenter::Finish() {
    // Its thread is ending or cancelled: letting it go waits a moment at most.
    check_.reset();
    // A later check's reports are the only ones still wanted.
    ++run_;
    marks_.Save();
    // TRANSLATORS: the first %d is how many of the checked channels (the second %d) do not play.
    view_.ShowCheckFinished(FillCounts(_("Channels that do not play: %d of %d"), failed_, done_));
}

void TChannelCheckPresenter::ShowProgress() {
    // total is the number of distinct links probed, which can be fewer than the channels given.
    const int total = static_cast<int>(links_.size());
    // TRANSLATORS: how many channels were checked so far (first %d) of how many (second %d).
    view_.ShowCheckProgress(FillCounts(_("Checking channels: %d of %d"), done_, total), done_, total);
}

} // namespace vistrel
