#include "presenters/PlaylistPresenter.h"

#include "core/M3uReader.h"
#include "core/Placeholders.h"
#include "core/PlaylistLibrary.h"
#include "languages/Gettext.h"
#include "services/HttpError.h"
#include "services/PlaylistFetcher.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>

namespace vistrel {

namespace {

std::int64_t UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string ReadWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    std::string bytes;
    char block[65536];
    size_t read;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.append(block, read);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        throw std::system_error(error, std::generic_category(), path);
    }
    return bytes;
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
    // A refresh of an open playlist, which is dropped when it was removed meanwhile.
    bool refresh = false;
    std::atomic<bool> cancelled{false};
    std::atomic<int> percent{-1};

    // Written on the pool thread, read on the main thread after it has finished.
    TOutcome outcome = TOutcome::Failed;
    std::string reason;
    std::string bytes;
    std::unique_ptr<TPlaylist> playlist;
};

TPlaylistPresenter::TPlaylistPresenter(IPlaylistView& view, TPlaylistLibrary& library,
                                       IPlaylistFetcher& fetcher, TClock now, TFileReader readFile)
    : view_(view), library_(library), fetcher_(fetcher), now_(now ? std::move(now) : TClock(UnixSecondsNow)),
      readFile_(readFile ? std::move(readFile) : TFileReader(ReadWholeFile)),
      action_(std::make_unique<TPCThreadedAction>()), alive_(std::make_shared<TPlaylistPresenter*>(this)),
      self_(alive_) {
    // The next open starts from the completion of the one before, while that one's thread is not
    // yet back in the pool.
    action_->SetFanout(2);
    action_->SetOnAfterExecute([alive = self_](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) {
        if (std::shared_ptr<TPlaylistPresenter*> presenter = alive.lock()) {
            (*presenter)->Finish();
        }
    });
}

TPlaylistPresenter::~TPlaylistPresenter() {
    alive_.reset();
    if (running_) {
        running_->cancelled = true;
    }
    action_.reset();
}

void TPlaylistPresenter::LoadStored() {
    library_.LoadStored();
}

void TPlaylistPresenter::Open(const std::string& source) {
    auto job = std::make_shared<TJob>();
    job->source = source;
    waiting_.push_back(std::move(job));
    StartNext();
}

void TPlaylistPresenter::Refresh(const std::string& source) {
    if (!IsFromAddress(source)) {
        return;
    }
    auto job = std::make_shared<TJob>();
    job->source = source;
    job->refresh = true;
    waiting_.push_back(std::move(job));
    StartNext();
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
    if (running_) {
        running_->cancelled = true;
    }
}

bool TPlaylistPresenter::IsFromAddress(const std::string& source) const {
    return library_.IndexOfSource(source) >= 0 && IsPlaylistAddress(source);
}

bool TPlaylistPresenter::Busy() const {
    return running_ != nullptr || !waiting_.empty();
}

void TPlaylistPresenter::StartNext() {
    if (running_ || waiting_.empty()) {
        return;
    }
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    const bool fromAddress = IsPlaylistAddress(running_->source);
    // TRANSLATORS: %s is the playlist's address or file.
    const std::string caption = Fill(fromAddress ? _("Downloading %s") : _("Opening %s"), running_->source);
    view_.ShowProgress(caption, -1);

    std::shared_ptr<TJob> job = running_;
    action_->SetOnExecute([job, caption, alive = self_, &fetcher = fetcher_, readFile = readFile_](
                              TPCObject*, const std::shared_ptr<IPCParams>&) {
        Work(*job, fetcher, readFile, [&](int percent) {
            // Only a change of the figure goes to the window, and without waiting for it.
            if (job->percent.exchange(percent) == percent) {
                return;
            }
            Synchronizer().Synchronize(false, [alive, job, caption] {
                std::shared_ptr<TPlaylistPresenter*> presenter = alive.lock();
                if (presenter && (*presenter)->running_ == job) {
                    (*presenter)->view_.ShowProgress(caption, job->percent.load());
                }
            });
        });
    });
    if (!action_->Execute()) {
        running_.reset();
        view_.HideProgress();
        view_.ShowPlaylistError(_("The playlist could not be opened: no background thread is free."));
    }
}

void TPlaylistPresenter::Work(TJob& job, IPlaylistFetcher& fetcher, const TFileReader& readFile,
                              const std::function<void(int percent)>& onPercent) {
    using TOutcome = TJob::TOutcome;
    try {
        if (IsPlaylistAddress(job.source)) {
            job.bytes = fetcher.Fetch(job.source, job.cancelled, [&](std::int64_t received, std::int64_t total) {
                if (total > 0) {
                    onPercent(static_cast<int>(received * 100 / total));
                }
            });
        } else {
            job.bytes = readFile(job.source);
        }
        if (job.cancelled) {
            job.outcome = TOutcome::Cancelled;
            return;
        }
        job.playlist = ReadM3u(job.bytes, PlaylistNameFor(job.source), BaseAddressOf(job.source));
        job.outcome = TOutcome::Read;
    } catch (const EHttpCancelled&) {
        job.outcome = TOutcome::Cancelled;
    } catch (const EHttpTooLarge& error) {
        job.outcome = TOutcome::FetchFailed;
        job.reason = Fill(_("it is larger than %s MB"), std::to_string(error.MaxBytes() / (1024 * 1024)));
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

void TPlaylistPresenter::Finish() {
    using TOutcome = TJob::TOutcome;
    std::shared_ptr<TJob> job = std::move(running_);
    running_.reset();
    view_.HideProgress();
    if (!job) {
        return;
    }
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
                library_.Replace(index, std::move(job->playlist), job->bytes, now_());
            } else {
                library_.Add(std::move(job->playlist), source, job->bytes, now_());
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
    StartNext();
}

} // namespace vistrel
