/*
 * Runs one guide job at a time on a TPCThreadedAction. Start fills the shared TState and asks the
 * action to run. Execute runs the job on the pool thread, and Done delivers the result afterwards.
 * TState sits behind a shared_ptr, so progress calls queued for the main thread keep it alive
 * after the updater is gone, and Alive stops them from calling back.
 */
#include "guide/GuideUpdater.h"

#include "guide/GuideDatabase.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

#include <exception>
#include <mutex>

namespace vistrel {

// Shared with the pool thread and the progress calls posted to the main thread, which may still
// be on their way when the updater is gone.
struct TGuideUpdater::TState {
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Alive{true};
    // Opened by the first job on the pool thread and kept for the jobs after it.
    std::unique_ptr<TGuideDatabase> Database;
    // Reported with the next outcome, then cleared in Done so it is reported once.
    bool Rebuilt = false;
    TJob Job;
    TProgressEvent OnProgress;
    TDoneEvent OnDone;
    TGuideImportResult Result;
    // The last percent sent, so repeats of the same value post nothing.
    int LastPercent = -1;
};

TGuideUpdater::TGuideUpdater(std::string databasePath)
    : databasePath_(std::move(databasePath)), state_(std::make_shared<TState>()),
      action_(std::make_unique<TPCThreadedAction>()) {
    // The outcome reaches the main thread while the pool thread is still winding down; a second
    // thread lets the next job start at once. Jobs still run one at a time (running_).
    action_->SetFanout(2);
    // The lambdas capture this; the destructor resets action_, which waits for the job, so this
    // outlives them.
    action_->SetOnExecute([this](TPCObject*, const std::shared_ptr<IPCParams>&) { Execute(); });
    action_->SetOnAfterExecute([this](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { Done(); });
}

TGuideUpdater::~TGuideUpdater() {
    // Set before waiting, so progress calls still queued do nothing.
    state_->Alive = false;
    state_->Cancel = true;
    // Waits for the running job.
    action_.reset();
}

bool TGuideUpdater::Start(TJob job, TProgressEvent onProgress, TDoneEvent onDone) {
    if (running_) {
        return false;
    }
    state_->Cancel = false;
    state_->Job = std::move(job);
    state_->OnProgress = std::move(onProgress);
    state_->OnDone = std::move(onDone);
    // Each job starts with an empty result and forces its first progress report.
    state_->Result = {};
    state_->LastPercent = -1;
    running_ = true;
    if (!action_->Execute()) {
        // A refused run leaves the updater free for a later Start.
        running_ = false;
        return false;
    }
    return true;
}

bool TGuideUpdater::StartFile(const std::string& source, const std::string& path, const std::string& language,
                              TProgressEvent onProgress, TDoneEvent onDone) {
    return Start(
        [source, path, language](const TGuideJobContext& context) {
            TGuideImportOptions options;
            options.Language = language;
            options.Cancel = &context.Cancel;
            options.OnProgress = context.Progress;
            return ImportGuideFile(context.Database, source, path, options);
        },
        std::move(onProgress), std::move(onDone));
}

void TGuideUpdater::Cancel() {
    state_->Cancel = true;
}

void TGuideUpdater::Execute() {
    std::shared_ptr<TState> state = state_;
    try {
        if (!state->Database) {
            state->Database = std::make_unique<TGuideDatabase>(databasePath_);
            state->Rebuilt = state->Database->Rebuilt();
        }
        auto progress = [state](std::int64_t done, std::int64_t total) {
            // 512 of 1024 gives 50, more done than total is capped at 100, and a total of 0 gives
            // 0.
            const int percent =
                total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 0;
            if (percent == state->LastPercent || !state->OnProgress) {
                return;
            }
            state->LastPercent = percent;
            Synchronizer().Synchronize(false, [state, percent] {
                if (state->Alive && state->OnProgress) {
                    state->OnProgress(percent);
                }
            });
        };
        state->Result = state->Job(TGuideJobContext{*state->Database, state->Cancel, progress});
        // Reached only when the job returned without throwing.
        CheckpointGuide(*state->Database);
    } catch (const EPCThreadTerminated&) {
        throw;
    } catch (const std::exception& error) {
        state->Result = {TGuideImportStatus::Failed, error.what(), 0, 0};
    }
}

void TGuideUpdater::Done() {
    // Cleared before the callback, so onDone may call Start again.
    running_ = false;
    // Copied because a Start inside the callback replaces state_->OnDone while it runs.
    TDoneEvent onDone = state_->OnDone;
    const bool rebuilt = state_->Rebuilt;
    state_->Rebuilt = false;
    if (onDone) {
        onDone(state_->Result, rebuilt);
    }
}

} // namespace vistrel
