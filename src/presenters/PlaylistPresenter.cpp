#include "presenters/PlaylistPresenter.h"

#include "core/M3uReader.h"
#include "core/Placeholders.h"
#include "core/PlaylistLibrary.h"
#include "core/WholeFile.h"
#include "languages/Gettext.h"
#include "services/HttpError.h"
#include "services/PlaylistFetcher.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

#include <chrono>
#include <exception>
#include <system_error>

namespace vistrel {

namespace {

std::int64_t UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The system's reason alone, without the path std::system_error puts before it.
std::string SystemReason(const std::system_error& error) {
    return error.code().message();
}

std::string Fill(const std::string& format, std::string_view first, std::string_view second = {}) {
    return FillPlaceholders(format, {first, second});
}

} // namespace

bool IsPlaylistAddress(const std::string& source) {
    auto startsWith = [&source](std::string_view prefix) {
        if (source.size() < prefix.size()) {
            return false;
        }
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = source[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

struct TPlaylistPresenter::TJob {
    enum class TOutcome { Read, NotPlaylist, ReadFailed, FetchFailed, Cancelled, Failed };

    std::string source;
    // The status bar's text while it runs, made on the main thread.
    std::string caption;
    // A refresh of an open playlist, which is dropped when it was removed meanwhile.
    bool refresh = false;
    std::atomic<bool> cancelled{false};
    std::atomic<int> percent{-1};
    // Its progress is on the status bar already.
    bool shown = false;

    // Written on the pool thread, read on the main thread after it has finished.
    TOutcome outcome = TOutcome::Failed;
    std::string reason;
    std::int64_t maxBytes = 0;
    std::string bytes;
    // Where the copy is staged, asked on the main thread; and the bytes staged there once they read
    // as a playlist, so that the main thread only renames the file into the store. Empty when
    // staging failed: the main thread then writes the bytes itself and reports any failure.
    std::string copyFolder;
    TStagedPlaylistCopy staged;
    // Where the bytes came from when redirects led away from the source address.
    std::string fetchedFrom;
    std::unique_ptr<TPlaylist> playlist;
};

TPlaylistPresenter::TPlaylistPresenter(IPlaylistView& view, TPlaylistLibrary& library,
                                       IPlaylistFetcher& fetcher, TClock now, TFileReader readFile)
    : view_(view), library_(library), fetcher_(fetcher), now_(now ? std::move(now) : TClock(UnixSecondsNow)),
      readFile_(readFile ? std::move(readFile) : TFileReader(ReadWholeFileOrThrow)),
      action_(std::make_unique<TPCThreadedAction>()), alive_(std::make_shared<TPlaylistPresenter*>(this)),
      self_(alive_) {
    // A new run may start while the thread of the one before is still on its way back to the
    // pool.
    action_->SetFanout(2);
    action_->SetOnExecute([alive = self_](TPCObject*, const std::shared_ptr<IPCParams>&) {
        // The presenter waits for this thread in its destructor, so it outlives the run.
        if (std::shared_ptr<TPlaylistPresenter*> presenter = alive.lock()) {
            TPlaylistPresenter* self = *presenter;
            presenter.reset();
            self->RunJobs();
        }
    });
}

TPlaylistPresenter::~TPlaylistPresenter() {
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
        if (running_) {
            running_->cancelled = true;
        }
    }
    action_.reset();
}

void TPlaylistPresenter::LoadStored() {
    library_.LoadStored();
}

void TPlaylistPresenter::Open(const std::string& source) {
    auto job = std::make_shared<TJob>();
    job->source = source;
    Enqueue(std::move(job));
}

void TPlaylistPresenter::Refresh(const std::string& source) {
    if (!IsFromAddress(source)) {
        return;
    }
    auto job = std::make_shared<TJob>();
    job->source = source;
    job->refresh = true;
    Enqueue(std::move(job));
}

void TPlaylistPresenter::Remove(const std::string& source) {
    int index = library_.IndexOfSource(source);
    if (index < 0 || !view_.ConfirmRemovePlaylist(library_.Items(index).Name())) {
        return;
    }
    // The question may have let other work change the list.
    index = library_.IndexOfSource(source);
    if (index < 0) {
        return;
    }
    try {
        library_.Remove(index);
    } catch (const std::exception& error) {
        // TRANSLATORS: the first %s is the playlist's name, the second the system's reason.
        view_.ShowPlaylistError(Fill(_("The playlist \"%s\" could not be removed: %s"),
                                     library_.Items(index).Name(), error.what()));
    }
}

void TPlaylistPresenter::Cancel() {
    std::lock_guard lock(mutex_);
    if (running_) {
        running_->cancelled = true;
    }
}

bool TPlaylistPresenter::IsFromAddress(const std::string& source) const {
    return library_.IndexOfSource(source) >= 0 && IsPlaylistAddress(source);
}

bool TPlaylistPresenter::Busy() const {
    std::lock_guard lock(mutex_);
    return workerActive_ || !waiting_.empty() || undelivered_ > 0;
}

void TPlaylistPresenter::Enqueue(std::shared_ptr<TJob> job) {
    // TRANSLATORS: %s is the playlist's address or file.
    job->caption = Fill(IsPlaylistAddress(job->source) ? _("Downloading %s") : _("Opening %s"), job->source);
    job->copyFolder = library_.CopyFolder();
    std::string caption;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
        if (workerActive_) {
            // The running loop takes it when it is done with the one before.
            return;
        }
        workerActive_ = true;
        // Shown at once, not when the pool thread gets to it.
        waiting_.back()->shown = true;
        caption = waiting_.back()->caption;
    }
    view_.ShowProgress(caption, -1);
    if (!action_->Execute()) {
        std::deque<std::shared_ptr<TJob>> dropped;
        {
            std::lock_guard lock(mutex_);
            workerActive_ = false;
            dropped.swap(waiting_);
        }
        view_.HideProgress();
        view_.ShowPlaylistError(_("The playlist could not be opened: no background thread is free."));
    }
}

void TPlaylistPresenter::Post(void (TPlaylistPresenter::*method)(const std::shared_ptr<TJob>&),
                              std::shared_ptr<TJob> job) {
    Synchronizer().Synchronize(false, [alive = self_, method, job = std::move(job)] {
        if (std::shared_ptr<TPlaylistPresenter*> presenter = alive.lock()) {
            ((*presenter)->*method)(job);
        }
    });
}

void TPlaylistPresenter::RunJobs() {
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                running_.reset();
                workerActive_ = false;
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
            running_ = job;
        }
        if (!job->shown) {
            Post(&TPlaylistPresenter::ShowStarted, job);
        }
        Work(*job, fetcher_, readFile_, [this, &job](int percent) {
            // Only a change of the figure goes to the window.
            if (job->percent.exchange(percent) != percent) {
                Post(&TPlaylistPresenter::ShowStarted, job);
            }
        });
        {
            std::lock_guard lock(mutex_);
            running_.reset();
            ++undelivered_;
        }
        Post(&TPlaylistPresenter::Finish, job);
    }
}

void TPlaylistPresenter::ShowStarted(const std::shared_ptr<TJob>& job) {
    view_.ShowProgress(job->caption, job->percent.load());
}

void TPlaylistPresenter::Work(TJob& job, IPlaylistFetcher& fetcher, const TFileReader& readFile,
                              const std::function<void(int percent)>& onPercent) {
    using TOutcome = TJob::TOutcome;
    try {
        if (IsPlaylistAddress(job.source)) {
            TFetchedPlaylist fetched =
                fetcher.Fetch(job.source, job.cancelled, [&](std::int64_t received, std::int64_t total) {
                    if (total > 0) {
                        onPercent(static_cast<int>(received * 100 / total));
                    }
                });
            job.bytes = std::move(fetched.bytes);
            if (fetched.address != job.source) {
                job.fetchedFrom = std::move(fetched.address);
            }
        } else {
            job.bytes = readFile(job.source);
        }
        if (job.cancelled) {
            job.outcome = TOutcome::Cancelled;
            return;
        }
        // Relative entries are relative to where the bytes really came from.
        job.playlist = ReadM3u(job.bytes, PlaylistNameFor(job.source),
                               BaseAddressOf(job.fetchedFrom.empty() ? job.source : job.fetchedFrom));
        job.outcome = TOutcome::Read;
        try {
            job.staged = TStagedPlaylistCopy::Write(job.copyFolder, job.bytes);
            // The playlist keeps texts of its own.
            std::string().swap(job.bytes);
        } catch (const std::system_error&) {
        }
    } catch (const EHttpCancelled&) {
        job.outcome = TOutcome::Cancelled;
    } catch (const EHttpTooLarge& error) {
        job.outcome = TOutcome::FetchFailed;
        job.maxBytes = error.MaxBytes();
    } catch (const EHttpError& error) {
        job.outcome = TOutcome::FetchFailed;
        job.reason = error.what();
    } catch (const EPlaylistFormat& error) {
        job.outcome = TOutcome::NotPlaylist;
        job.reason = error.what();
    } catch (const std::system_error& error) {
        job.outcome = TOutcome::ReadFailed;
        job.reason = SystemReason(error);
    } catch (const std::exception& error) {
        job.outcome = TOutcome::Failed;
        job.reason = error.what();
    }
}

TPlaylistCopy TPlaylistPresenter::CopyOf(TJob& job) {
    if (job.staged.Empty()) {
        return TPlaylistCopy(std::string_view(job.bytes));
    }
    return TPlaylistCopy(std::move(job.staged));
}

void TPlaylistPresenter::Finish(const std::shared_ptr<TJob>& job) {
    using TOutcome = TJob::TOutcome;
    {
        std::lock_guard lock(mutex_);
        --undelivered_;
    }
    view_.HideProgress();
    const std::string& source = job->source;
    switch (job->outcome) {
    case TOutcome::Read: {
        const TPlaylist& playlist = *job->playlist;
        const int entries = playlist.EntryCount();
        const int skipped = playlist.SkippedCount();
        const std::string name = playlist.Name();
        try {
            if (job->refresh) {
                const int index = library_.IndexOfSource(source);
                if (index < 0) {
                    // Removed while it was being fetched: nothing to refresh.
                    break;
                }
                library_.Replace(index, std::move(job->playlist), CopyOf(*job), now_(), job->fetchedFrom);
            } else {
                library_.Add(std::move(job->playlist), source, CopyOf(*job), now_(), job->fetchedFrom);
            }
        } catch (const std::exception& error) {
            // TRANSLATORS: the first %s is the playlist's file or address, the second the system's
            // reason.
            view_.ShowPlaylistError(Fill(_("The playlist \"%s\" could not be saved: %s"), source, error.what()));
            break;
        }
        // TRANSLATORS: the first %s is the playlist's name, the second the number of channels.
        std::string note = Fill(NGettext("Playlist \"%s\": %s channel.", "Playlist \"%s\": %s channels.",
                                         static_cast<unsigned long>(entries)),
                                name, std::to_string(entries));
        if (skipped > 0) {
            // TRANSLATORS: %s is the number of playlist entries left out.
            note += " " + Fill(NGettext("%s entry was skipped: the player does not take its kind of address.",
                                        "%s entries were skipped: the player does not take their kind of address.",
                                        static_cast<unsigned long>(skipped)),
                               std::to_string(skipped));
        }
        view_.ShowPlaylistNote(note);
        break;
    }
    case TOutcome::NotPlaylist:
        // TRANSLATORS: %s is the file or address that was opened.
        view_.ShowPlaylistError(Fill(_("\"%s\" is not a playlist that Vistrel can open (M3U or M3U8)."), source));
        break;
    case TOutcome::ReadFailed:
        // TRANSLATORS: the first %s is the file, the second the system's reason.
        view_.ShowPlaylistError(Fill(_("The playlist file \"%s\" could not be read: %s"), source, job->reason));
        break;
    case TOutcome::FetchFailed:
        if (job->maxBytes > 0) {
            job->reason = Fill(_("it is larger than %s MB"), std::to_string(job->maxBytes / (1024 * 1024)));
        }
        // TRANSLATORS: the first %s is the address, the second the reason (for example "The
        // requested URL returned error: 404").
        view_.ShowPlaylistError(Fill(_("The playlist \"%s\" could not be downloaded: %s"), source, job->reason));
        break;
    case TOutcome::Cancelled:
        break;
    case TOutcome::Failed:
        // TRANSLATORS: the first %s is the file or address, the second the reason.
        view_.ShowPlaylistError(Fill(_("The playlist \"%s\" could not be opened: %s"), source, job->reason));
        break;
    }
}

} // namespace vistrel
