#pragma once

#include "guide/GuideTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace vistrel {

class TGuideDatabase;

enum class TGuideImportStatus {
    Complete,
    // The file was damaged; what came before the damage was kept and the guide is marked so.
    Incomplete,
    // Cancelled or failed imports leave the guide's previous state untouched.
    Cancelled,
    Failed,
};

struct TGuideImportResult {
    TGuideImportStatus Status = TGuideImportStatus::Complete;
    // The reason of a failed or incomplete import.
    std::string Error;
    std::int64_t Channels = 0;
    // Programmes kept (those inside the kept time span).
    std::int64_t Programmes = 0;
};

struct TGuideImportOptions {
    // The interface language, whose titles and descriptions are preferred.
    std::string Language;
    const std::atomic<bool>* Cancel = nullptr;
    // Bytes of the file read and its size.
    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;
    // The present time in seconds since 1970 UTC; 0 for the clock's.
    std::int64_t Now = 0;
};

// Reads the XMLTV file (plain or gzip) at path into the database as the guide of source, replacing
// that guide's previous channels and programmes in one transaction. Programmes outside the kept
// span (from the start of yesterday to the end of the seventh day ahead, local time) are dropped,
// also those of other guides that have aged out. Readers see the new guide as soon as this
// returns; call CheckpointGuide afterwards to fold the write-ahead log back into the file.
TGuideImportResult ImportGuideFile(TGuideDatabase& database, const std::string& source,
                                   const std::string& path, const TGuideImportOptions& options);

// Copies the write-ahead log into the database file, as far as no reader still needs the log;
// the next write starts the log afresh once all of it has been copied.
void CheckpointGuide(TGuideDatabase& database);

// Removes a guide with its channels and programmes; nothing when there is none from source.
void RemoveGuide(TGuideDatabase& database, const std::string& source);

// The span of programmes kept at the time now: [start of yesterday, start of today + 8 days) in
// the local time zone.
std::pair<std::int64_t, std::int64_t> GuideKeptSpan(std::int64_t now);

} // namespace vistrel
