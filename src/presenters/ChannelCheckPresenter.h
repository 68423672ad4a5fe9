#pragma once

#include "presenters/ChannelCheckView.h"
#include "services/StreamCheck.h"
#include "services/StreamChecker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class IMainThreadQueue;
class TChannel;
class TChannelMarks;
class TPlaylistLibrary;

// Checks the channels of one group of the channel bar in the background and marks those that do
// not play (clearing the marks of those that do) as the answers come in. One check at a time;
// only the addresses it is given. Main thread only: the checker's reports are passed to it
// through the main-thread queue.
class TChannelCheckPresenter {
public:
    // Starts a look at the probes; the handlers may run on any thread.
    using TCheckerFactory = std::function<std::unique_ptr<IStreamCheck>(
        std::vector<TStreamProbe> probes, TStreamChecker::TVerdictEvent onVerdict,
        TStreamChecker::TFinishedEvent onFinished)>;

    // Checks with the stream checker's own settings: four at once, 5 s each.
    TChannelCheckPresenter(IChannelCheckView& view, TChannelMarks& marks, IMainThreadQueue& mainThread);
    TChannelCheckPresenter(IChannelCheckView& view, TChannelMarks& marks, IMainThreadQueue& mainThread,
                           TCheckerFactory startChecker);
    // Cancels a check under way and keeps the marks it gave.
    ~TChannelCheckPresenter();
    TChannelCheckPresenter(const TChannelCheckPresenter&) = delete;
    TChannelCheckPresenter& operator=(const TChannelCheckPresenter&) = delete;

    // Starts checking the channels' addresses (each once); ignored while a check is under way.
    void CheckChannels(const std::vector<const TChannel*>& channels);
    void CancelCheck();
    // The opened playlists, whose channels are checked with their own headers; nullptr for none.
    void UsePlaylists(const TPlaylistLibrary* library) { playlists_ = library; }
    bool IsChecking() const { return check_ != nullptr; }

    // Seconds since 1970 for the marks' times; the system clock unless a test sets another.
    std::function<std::int64_t()> Now;

private:
    void VerdictArrived(std::uint64_t run, std::size_t index, const TStreamVerdict& verdict);
    void CheckEnded(std::uint64_t run);
    void Finish();
    void ShowProgress();

    IChannelCheckView& view_;
    TChannelMarks& marks_;
    IMainThreadQueue& mainThread_;
    const TPlaylistLibrary* playlists_ = nullptr;
    TCheckerFactory startChecker_;
    std::unique_ptr<IStreamCheck> check_;
    // Reports of an earlier check, still queued when it ended, are recognised by their run.
    std::uint64_t run_ = 0;
    // Posted reports hold a weak reference, so that none reaches a presenter that is gone.
    std::shared_ptr<TChannelCheckPresenter*> self_;
    std::vector<std::string> links_;
    int done_ = 0;
    int failed_ = 0;
};

} // namespace vistrel
