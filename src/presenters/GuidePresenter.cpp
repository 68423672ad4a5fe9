/*
 * Runs guide work one job at a time. Queue puts Open, Read and Remove requests on a deque without
 * repeats, and RunNext hands the front one to the updater. The updater's completion calls
 * WorkDone, which records the outcome in the guide list and starts the next job. The reading side
 * (a reader with a now/next cache and a logo cache) is opened after the first finished job, and it
 * is dropped as a whole if it cannot open. Completions hold only a weak pointer to a slot that the
 * destructor empties, so work that ends after the presenter is gone reaches nothing.
 */
#include "presenters/GuidePresenter.h"

#include "guide/GuideDatabase.h"
#include "guide/GuideLogoCache.h"
#include "guide/GuideNowNextCache.h"
#include "guide/GuideReader.h"
#include "guide/GuideUpdater.h"
#include "languages/Gettext.h"
#include "services/GuideFetch.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace vistrel {

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

std::int64_t ClockNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

TGuidePresenter::TGuidePresenter(IGuideView& view, std::string dataFolder, std::string language,
                                 std::shared_ptr<IHttpService> http, TClock clock)
    : view_(view), dataFolder_(std::move(dataFolder)), language_(std::move(language)), http_(std::move(http)),
      clock_(clock ? std::move(clock) : TClock(ClockNow)), list_(dataFolder_ + "guides.xml"),
      updater_(std::make_unique<TGuideUpdater>(dataFolder_ + "guide.sqlite")),
      alive_(std::make_shared<TGuidePresenter*>(this)) {
    // The list is read at once so that Guides can answer before any background work has finished.
    list_.Load();
}

TGuidePresenter::~TGuidePresenter() {
    *alive_ = nullptr;
    // Once the slot above is null, the completions do nothing; the queue is emptied so no further
    // job is started.
    queue_.clear();
    // Waits for the running job; its outcome is not delivered.
    updater_.reset();
    // The caches were built on the reader, so they are dropped before it.
    logos_.reset();
    cache_.reset();
    reader_.reset();
}

void TGuidePresenter::Start() {
    // The first job opens the database on the pool thread, where a damaged file is found and made
    // anew; the window's reading connection opens after it.
    Queue(TWork::Open, {});
    UpdateDue();
}

void TGuidePresenter::Add(const std::string& fileOrAddress) {
    if (fileOrAddress.empty()) {
        return;
    }
    if (list_.Add(fileOrAddress)) {
        SaveList();
    }
    Queue(TWork::Read, fileOrAddress);
}

void TGuidePresenter::Remove(const std::string& source) {
    list_.Remove(source);
    SaveList();
    std::erase_if(queue_,
                  [&](const TPending& item) { return item.Work == TWork::Read && item.Source == source; });
    Queue(TWork::Remove, source);
}

void TGuidePresenter::Update(const std::string& source) {
    if (list_.Find(source)) {
        Queue(TWork::Read, source);
    }
}

void TGuidePresenter::UpdateDue() {
    const std::int64_t now = clock_();
    for (const TGuideSource& source : list_.Sources()) {
        // Only addresses are due. With a day of 86400 seconds, a guide last read at 1000 is queued
        // once the clock reads 87400 or later, and one never read (0) is always due.
        if (IsGuideAddress(source.Source) && now - source.LastUpdate >= kDay) {
            Queue(TWork::Read, source.Source, true);
        }
    }
}

void TGuidePresenter::Cancel() {
    // The database still has to be opened before the guide can be read.
    std::erase_if(queue_, [](const TPending& item) { return item.Work != TWork::Open; });
    updater_->Cancel();
}

bool TGuidePresenter::Busy() const {
    return updater_->Running() || !queue_.empty();
}

void TGuidePresenter::OfferGuide(const std::string& address) {
    if (address.empty() || list_.Find(address) || list_.WasOffered(address)) {
        return;
    }
    // The address is marked and saved before the question, so an answer of no is remembered as
    // well.
    list_.SetOffered(address);
    SaveList();
    if (view_.AskToAddGuide(address)) {
        Add(address);
    }
}

std::vector<TGuideRow> TGuidePresenter::Guides() {
    std::vector<TGuideInfo> stored;
    if (reader_) {
        try {
            // If the reader fails, every row is left without channel counts; the list itself is
            // still shown.
            stored = reader_->Guides();
        } catch (const std::exception&) {
        }
    }
    std::vector<TGuideRow> rows;
    // Rows follow the list's order. A guide the database does not know yet shows 0 channels and is
    // not marked incomplete.
    for (const TGuideSource& source : list_.Sources()) {
        TGuideRow row{source.Source, source.LastUpdate, 0, false};
        const auto info = std::find_if(stored.begin(), stored.end(),
                                       [&](const TGuideInfo& item) { return item.Source == source.Source; });
        if (info != stored.end()) {
            row.ChannelCount = info->ChannelCount;
            row.Incomplete = info->Incomplete;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TGuideNowNext TGuidePresenter::NowNext(const std::optional<std::string>& tvgId, std::string_view name) {
    const auto channel = FindChannel(tvgId, name);
    if (!channel) {
        return {};
    }
    // cache_ exists whenever reader_ does, and FindChannel only finds a channel when there is a
    // reader, so the cache is there here.
    return cache_->NowNext(*channel, clock_());
}

std::vector<TGuideProgramme> TGuidePresenter::Programmes(const std::optional<std::string>& tvgId,
                                                         std::string_view name, std::int64_t from,
                                                         std::int64_t to) {
    const auto channel = FindChannel(tvgId, name);
    if (!channel) {
        return {};
    }
    try {
        return reader_->Programmes(*channel, from, to);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TGuidePresenter::Logo(const std::optional<std::string>& tvgId, std::string_view name) {
    return logos_ ? logos_->Logo(tvgId, name) : std::string();
}

std::optional<TGuideChannelId> TGuidePresenter::FindChannel(const std::optional<std::string>& tvgId,
                                                            std::string_view name) {
    if (!reader_) {
        return std::nullopt;
    }
    try {
        return reader_->FindChannel(tvgId, name);
    } catch (const std::exception&) {
        // The guide is a help, never an error.
        return std::nullopt;
    }
}

void TGuidePresenter::Queue(TWork work, const std::string& source, bool quiet) {
    // The match looks only at the queue, not at the job running now, so a source that is being
    // read can be queued again.
    const auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const TPending& item) {
        return item.Work == work && item.Source == source;
    });
    if (queued == queue_.end()) {
        queue_.push_back({work, source, quiet});
    } else {
        // The user asked for it as well, and wants to hear how it went.
        queued->Quiet = queued->Quiet && quiet;
    }
    // Every Queue tries to start work, and this is also how a job whose start was refused gets
    // tried again.
    RunNext();
}

void TGuidePresenter::RunNext() {
    // Only one job runs at a time; when the running one completes, WorkDone calls RunNext again.
    if (updater_->Running()) {
        return;
    }
    if (queue_.empty()) {
        view_.HideGuideProgress();
        return;
    }
    const TPending work = queue_.front();
    TGuideUpdater::TJob job;
    switch (work.Work) {
    case TWork::Open:
        // This job does nothing itself; its purpose is the database opening that the first job
        // brings, as Start describes.
        job = [](const TGuideJobContext&) { return TGuideImportResult{}; };
        break;
    case TWork::Remove:
        job = [source = work.Source](const TGuideJobContext& context) {
            RemoveGuide(context.Database, source);
            return TGuideImportResult{};
        };
        break;
    case TWork::Read:
        // Addresses go to the fetch job, with the HTTP service and a download path in the data
        // folder. Local files are imported straight from their path, using the job's cancel flag
        // and progress callback.
        if (IsGuideAddress(work.Source)) {
            job = GuideFetchJob(http_, work.Source, dataFolder_ + "guide-download", language_);
        } else {
            job = [source = work.Source, language = language_](const TGuideJobContext& context) {
                TGuideImportOptions options;
                options.Language = language;
                options.Cancel = &context.Cancel;
                options.OnProgress = context.Progress;
                return ImportGuideFile(context.Database, source, source, options);
            };
        }
        break;
    }
    // A weak copy: once the presenter is destroyed, either lock fails or the slot holds null, and
    // progress and completion are dropped.
    std::weak_ptr<TGuidePresenter*> alive = alive_;
    auto onProgress = [alive](int percent) {
        if (auto self = alive.lock(); self && *self) {
            (*self)->view_.ShowGuideProgress(percent);
        }
    };
    auto onDone = [alive, work](const TGuideImportResult& result, bool databaseRebuilt) {
        if (auto self = alive.lock(); self && *self) {
            (*self)->WorkDone(work, result, databaseRebuilt);
        }
    };
    // The front entry leaves the queue only once the updater has taken it; if Start refuses, it
    // stays first for the next try. An Open job shows no progress.
    if (updater_->Start(std::move(job), onProgress, onDone)) {
        queue_.pop_front();
        if (work.Work != TWork::Open) {
            view_.ShowGuideProgress(0);
        }
    }
}

void TGuidePresenter::WorkDone(const TPending& work, const TGuideImportResult& result, bool databaseRebuilt) {
    // The first finished job, normally Open, opens the reader. A reader that failed to open is
    // tried again after each later job.
    if (!reader_) {
        OpenReader();
    }
    if (databaseRebuilt) {
        // The database was missing or damaged: every guide is read in again from its source.
        for (const TGuideSource& source : list_.Sources()) {
            // The guide this job read is not queued again; the others are queued quiet.
            if (!(work.Work == TWork::Read && work.Source == source.Source)) {
                Queue(TWork::Read, source.Source, true);
            }
        }
    }
    std::string error;
    if (work.Work == TWork::Read) {
        switch (result.Status) {
        case TGuideImportStatus::Complete:
        case TGuideImportStatus::Incomplete:
            // Complete and incomplete imports both count as an update, so UpdateDue next waits a
            // full day from now.
            list_.SetLastUpdate(work.Source, clock_());
            SaveList();
            break;
        case TGuideImportStatus::Failed:
            // A quiet failure changes nothing: LastUpdate is kept, so the next UpdateDue tries
            // again.
            if (!work.Quiet) {
                // A guide that could never be read is not kept: most likely its name was mistyped.
                if (const TGuideSource* source = list_.Find(work.Source); source && source->LastUpdate == 0) {
                    list_.Remove(work.Source);
                    SaveList();
                }
                error = work.Source + "\n" + _(result.Error);
            }
            break;
        case TGuideImportStatus::Cancelled:
            break;
        }
    }
    if (cache_) {
        // The programmes may have changed, so the remembered now/next and logo answers are
        // dropped. The two caches always exist together.
        cache_->Clear();
        logos_->Clear();
    }
    RunNext();
    view_.GuideChanged();
    // Last: the message waits for the user while the next work already runs.
    if (!error.empty()) {
        view_.ShowGuideError(error);
    }
}

void TGuidePresenter::OpenReader() {
    try {
        reader_ = std::make_unique<TGuideReader>(dataFolder_ + "guide.sqlite");
        cache_ = std::make_unique<TGuideNowNextCache>(*reader_);
        logos_ = std::make_unique<TGuideLogoCache>(*reader_);
    } catch (const std::exception&) {
        // Without a readable database there is simply no guide to show.
        logos_.reset();
        cache_.reset();
        reader_.reset();
    }
}

void TGuidePresenter::SaveList() {
    // A failed save leaves the change in memory only. The user is told, and the next successful
    // save writes it to the file.
    if (!list_.Save()) {
        view_.ShowGuideError(_("The list of TV guides could not be saved."));
    }
}

} // namespace vistrel
