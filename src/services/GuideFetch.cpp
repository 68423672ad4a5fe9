/*
 * Downloads a guide to a file, then imports it, with one progress scale spanning both stages.
 * FetchGuide streams the body through DownloadUntil, which reports to the first half of the scale.
 * It maps cancellation and errors to an import result, then calls ImportGuideFile, which reports
 * to the second half. The download file is deleted when FetchGuide returns, after the import has
 * read it. GuideFetchJob wraps FetchGuide as an updater job that uses the job context's database,
 * cancel flag and progress callback.
 */
#include "services/GuideFetch.h"

#include "guide/GuideDatabase.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

namespace vistrel {

namespace {

// Raised from the download's progress handler to stop the transfer.
struct TFetchCancelled {};

// Progress is reported out of 1000: 0 to 500 for the download and 500 to 1000 for the import.
constexpr std::int64_t kProgressScale = 1000;

// half selects the stage (0 download, 1 import); done is clamped to total. Example: done 250,
// total 1000, half 1 gives 500 + 250*500/1000 = 625. An unknown total (0) reports just the start
// of the stage.
void Report(const TGuideImportOptions& options, std::int64_t done, std::int64_t total, std::int64_t half) {
    if (options.OnProgress) {
        const std::int64_t part = total > 0 ? std::min(done, total) * (kProgressScale / 2) / total : 0;
        options.OnProgress(half * (kProgressScale / 2) + part, kProgressScale);
    }
}

// Removes the download whichever way the fetch ends.
struct TDownloadFile {
    std::string Path;
    // Runs when FetchGuide returns, so the file is removed on success, failure and cancel alike.
    ~TDownloadFile() { std::remove(Path.c_str()); }
};

} // namespace

TGuideImportResult FetchGuide(IHttpService& http, TGuideDatabase& database, const std::string& url,
                              const std::string& downloadPath, const TGuideImportOptions& options) {
    // Declared outside the try so the file outlives the stream, which closes inside the try, and
    // remains present for ImportGuideFile.
    TDownloadFile download{downloadPath};
    try {
        std::ofstream file(downloadPath, std::ios::binary | std::ios::trunc);
        if (!file) {
            return {TGuideImportStatus::Failed, "Cannot write " + downloadPath, 0, 0};
        }
        // DownloadUntil takes a reference, so a flag that stays false stands in when the caller
        // gave no Cancel.
        const std::atomic<bool> never{false};
        http.DownloadUntil(
            url, file,
            [&options](std::int64_t received, std::int64_t total) {
                if (options.Cancel != nullptr && options.Cancel->load()) {
                    // Caught by the first handler below, so a cancel seen on a data block ends as
                    // Cancelled rather than Failed.
                    throw TFetchCancelled{};
                }
                Report(options, received, total, 0);
            },
            options.Cancel != nullptr ? *options.Cancel : never);
        // Closing flushes the stream; checking it afterwards catches a write that failed only on
        // flush.
        file.close();
        if (!file) {
            return {TGuideImportStatus::Failed, "Cannot write " + downloadPath, 0, 0};
        }
    } catch (const TFetchCancelled&) {
        return {TGuideImportStatus::Cancelled, {}, 0, 0};
    } catch (const std::exception& error) {
        // Any error raised once cancel is set is reported as a cancel, whatever its text.
        if (options.Cancel != nullptr && options.Cancel->load()) {
            return {TGuideImportStatus::Cancelled, {}, 0, 0};
        }
        return {TGuideImportStatus::Failed, error.what(), 0, 0};
    }
    // Cancel set after the last byte arrived but before the import still skips the import.
    if (options.Cancel != nullptr && options.Cancel->load()) {
        return {TGuideImportStatus::Cancelled, {}, 0, 0};
    }
    // A copy so that only the import's progress is rerouted; Language and Cancel pass through
    // unchanged.
    TGuideImportOptions importOptions = options;
    // Captures the caller's options, so Report calls the original OnProgress rather than this
    // lambda.
    importOptions.OnProgress = [&options](std::int64_t done, std::int64_t total) {
        Report(options, done, total, 1);
    };
    return ImportGuideFile(database, url, downloadPath, importOptions);
}

TGuideUpdater::TJob GuideFetchJob(std::shared_ptr<IHttpService> http, std::string url,
                                  std::string downloadPath, std::string language) {
    return [http = std::move(http), url = std::move(url), downloadPath = std::move(downloadPath),
            language = std::move(language)](const TGuideJobContext& context) {
        TGuideImportOptions options;
        options.Language = language;
        // Points into the context, which is valid only while the job runs; FetchGuide uses it only
        // synchronously.
        options.Cancel = &context.Cancel;
        options.OnProgress = context.Progress;
        return FetchGuide(*http, context.Database, url, downloadPath, options);
    };
}

} // namespace vistrel
