#pragma once

#include "guide/GuideImport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vistrel {

class TGuideDatabase;
class TPCThreadedAction;

// What a job gets on the pool thread: the writing connection, the cancel flag to pass on, and
// where to report progress.
struct TGuideJobContext {
    TGuideDatabase& Database;
    const std::atomic<bool>& Cancel;
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
};

// Runs guide work (imports, fetches, removals) one job at a time on the background-work library,
// away from the main thread. The database is opened on the pool thread by the first job; that is
// where a damaged file is found and rebuilt. Progress and the outcome arrive on the main thread.
// Start, Cancel and the destructor belong to the main thread.
class TGuideUpdater {
public:
    using TJob = std::function<TGuideImportResult(const TGuideJobContext&)>;
    // Percent of the work done, 0...100.
    using TProgressEvent = std::function<void(int percent)>;
    // databaseRebuilt: the database file was missing or damaged and is new and empty.
    using TDoneEvent = std::function<void(const TGuideImportResult& result, bool databaseRebuilt)>;

    explicit TGuideUpdater(std::string databasePath);
    // Cancels running work and waits for it; its outcome is not delivered.
    ~TGuideUpdater();
    TGuideUpdater(const TGuideUpdater&) = delete;
    TGuideUpdater& operator=(const TGuideUpdater&) = delete;

    // False, and nothing happens, while a job is running.
    bool Start(TJob job, TProgressEvent onProgress, TDoneEvent onDone);
    // Imports a local XMLTV file as the guide of source.
    bool StartFile(const std::string& source, const std::string& path, const std::string& language,
                   TProgressEvent onProgress, TDoneEvent onDone);
    // The running job stops soon and reports Cancelled; the previous guide stays.
    void Cancel();
    bool Running() const { return running_; }

private:
    struct TState;

    void Execute();
    void Done();

    std::string databasePath_;
    std::shared_ptr<TState> state_;
    std::unique_ptr<TPCThreadedAction> action_;
    bool running_ = false;
};

} // namespace vistrel
