#pragma once

#include "presenters/PlaylistView.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vistrel {

class IPlaylistFetcher;
class TPCThreadedAction;
class TPlaylist;
class TPlaylistCopy;
class TPlaylistLibrary;

// Opens playlists from files and addresses, one after the other: the bytes are read or fetched
// and parsed on the background-work library, then added to the library on the main thread. Also
// refreshes those from an address and removes any. The window stays usable all the while.
class TPlaylistPresenter {
public:
    // Unix seconds now.
    using TClock = std::function<std::int64_t()>;
    // A file's bytes; throws std::system_error with the system's reason. Runs on a pool thread.
    using TFileReader = std::function<std::string(const std::string& path)>;

    TPlaylistPresenter(IPlaylistView& view, TPlaylistLibrary& library, IPlaylistFetcher& fetcher,
                       TClock now = {}, TFileReader readFile = {});
    // Cancels a fetch still running and waits for it to end; nothing more is reported.
    ~TPlaylistPresenter();
    TPlaylistPresenter(const TPlaylistPresenter&) = delete;
    TPlaylistPresenter& operator=(const TPlaylistPresenter&) = delete;

    // The playlists kept from earlier runs.
    void LoadStored();
    // A file path or an http(s) address. One already open is read again in its place.
    void Open(const std::string& source);
    // Playlists are named by their source, which stays while their stored copy changes.
    // Fetches the playlist's address again; the copy is replaced only when the new bytes read as
    // a playlist.
    void Refresh(const std::string& source);
    // Asks first.
    void Remove(const std::string& source);
    // Ends the open or refresh running now; the earlier copy stays.
    void Cancel();

    // Whether the playlist came from an address, so that it can be refreshed.
    bool IsFromAddress(const std::string& source) const;
    // True while a playlist is being opened or refreshed, or waits for it.
    bool Busy() const;

private:
    struct TJob;

    void Enqueue(std::shared_ptr<TJob> job);
    // The pool thread's loop: takes the waiting jobs one after the other until none is left.
    void RunJobs();
    static void Work(TJob& job, IPlaylistFetcher& fetcher, const TFileReader& readFile,
                     const std::function<void(int percent)>& onPercent);
    // Runs on the main thread after the pool thread posted it.
    void ShowStarted(const std::shared_ptr<TJob>& job);
    void Finish(const std::shared_ptr<TJob>& job);
    // The job's copy for the store: its staged file, or its bytes when staging failed.
    static TPlaylistCopy CopyOf(TJob& job);
    // Posts the method to the main thread without waiting; dropped once the presenter is gone.
    void Post(void (TPlaylistPresenter::*method)(const std::shared_ptr<TJob>&), std::shared_ptr<TJob> job);

    IPlaylistView& view_;
    TPlaylistLibrary& library_;
    IPlaylistFetcher& fetcher_;
    TClock now_;
    TFileReader readFile_;
    // Shared with the pool thread.
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<TJob>> waiting_;
    std::shared_ptr<TJob> running_;
    bool workerActive_ = false;
    // Jobs whose result is on its way to the main thread.
    int undelivered_ = 0;
    std::unique_ptr<TPCThreadedAction> action_;
    // The main thread drops alive_ when the presenter goes; pool threads look only at self_.
    std::shared_ptr<TPlaylistPresenter*> alive_;
    const std::weak_ptr<TPlaylistPresenter*> self_;
};

// Whether the source is an http or https address rather than a file.
bool IsPlaylistAddress(const std::string& source);

} // namespace vistrel
