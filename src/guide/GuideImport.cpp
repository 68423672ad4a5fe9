/*
 * Imports one XMLTV guide into the database inside a single transaction. ImportGuideFile first
 * deletes aged-out programmes of every guide, then finds or creates the guide's row and deletes
 * that guide's previous channels, names, icons and programmes. It then reads the file through a
 * TXmltvHandOver into TGuideWriter, which inserts each channel and programme with statements
 * prepared once. The writer holds back each channel's latest programme, so the next one can supply
 * a missing stop. Only a complete or incomplete read updates the guide row and commits; any other
 * outcome leaves TTransaction to roll everything back.
 */
#include "guide/GuideImport.h"

#include "guide/GuideDatabase.h"
#include "guide/GuideMatching.h"
#include "guide/XmltvHandOver.h"
#include "guide/XmltvReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vistrel {

namespace {

// mktime normalises the shifted day, so an offset of -1 on the 1st gives the last day of the
// previous month. tm_isdst = -1 lets mktime choose the offset in force on that day, so a
// daylight-saving change in between moves the result by no hour.
std::int64_t LocalMidnight(std::int64_t now, int dayOffset) {
    const auto time = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_mday += dayOffset;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char given) {
               return std::tolower(static_cast<unsigned char>(given)) == wanted;
           });
}

bool IsWebAddress(const std::string& address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// Rolls back unless committed, so that a failure anywhere leaves the previous guide in place.
class TTransaction {
public:
    // IMMEDIATE takes the write lock now, so a competing writer is refused here, after the busy
    // timeout, rather than partway through the import.
    explicit TTransaction(TGuideDatabase& database) : database_(database) {
        database_.Execute("BEGIN IMMEDIATE");
    }
    // The rollback error is swallowed because this destructor often runs while another exception
    // is unwinding, and throwing then would end the program.
    ~TTransaction() {
        if (!done_) {
            try {
                database_.Execute("ROLLBACK");
            } catch (const EGuideDatabase&) {
                // SQLite has rolled back by itself after the error that brought us here.
            }
        }
    }
    // done_ is set only once COMMIT has succeeded; a failed COMMIT leaves the destructor to roll
    // back.
    void Commit() {
        database_.Execute("COMMIT");
        done_ = true;
    }

private:
    TGuideDatabase& database_;
    bool done_ = false;
};

class TGuideWriter : public IXmltvSink {
public:
    // span is the half-open [start, end) kept by Store.
    TGuideWriter(TGuideDatabase& database, std::int64_t guideId, std::pair<std::int64_t, std::int64_t> span)
        : database_(database), guideId_(guideId), spanStart_(span.first), spanEnd_(span.second),
          insertChannel_(database.Handle(), "INSERT INTO channels (guide_id, xmltv_id) VALUES (?1, ?2)"),
          insertName_(database.Handle(),
                      "INSERT INTO channel_names (channel_id, name, match_key) VALUES (?1, ?2, ?3)"),
          insertIcon_(database.Handle(), "INSERT INTO channel_icons (channel_id, src) VALUES (?1, ?2)"),
          setIcon_(database.Handle(), "UPDATE channels SET icon = ?2 WHERE id = ?1"),
          insertProgramme_(
              database.Handle(),
              "INSERT OR REPLACE INTO programmes (channel_id, start, stop, title, sub_title, description) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)") {}

    // A channel is given its row on first mention, whether by a channel or a programme entry, so
    // both reach the same id.
    void Channel(TXmltvChannel&& channel) override {
        const std::int64_t id = ChannelRow(channel.Id);
        if (!described_.insert(id).second) {
            return; // A channel given twice keeps its first description.
        }
        ++channelCount_;
        std::unordered_set<std::string> seen;
        // Names are deduplicated byte for byte, so "BBC One" and "bbc one" are both stored even
        // though they share a match key.
        for (const std::string& name : channel.DisplayNames) {
            if (seen.insert(name).second) {
                insertName_.Bind(1, id).Bind(2, name).Bind(3, GuideMatchKey(name)).Run();
            }
        }
        for (const std::string& icon : channel.Icons) {
            insertIcon_.Bind(1, id).Bind(2, icon).Run();
        }
        // The channel's logo: only an address the logo fetcher can follow.
        const auto logo = std::find_if(channel.Icons.begin(), channel.Icons.end(), IsWebAddress);
        if (logo != channel.Icons.end()) {
            setIcon_.Bind(1, id).Bind(2, *logo).Run();
        }
    }

    // The held programme is written only when the next of its channel arrives. For example, held A
    // starts at 100 with stop 0 and B starts at 160, so A is stored with stop 160. If B started at
    // or before 100, A would keep stop 0. Because (channel_id, start) is the key, a later
    // programme with the same start replaces the earlier row.
    void Programme(TXmltvProgramme&& programme) override {
        const std::int64_t id = ChannelRow(programme.Channel);
        TPending& pending = pending_[id];
        if (pending.Held) {
            // Without an end of its own, a programme lasts until the next one of its channel.
            if (pending.Programme.Stop == 0 && programme.Start > pending.Programme.Start) {
                pending.Programme.Stop = programme.Start;
            }
            Store(id, pending.Programme);
        }
        pending.Held = true;
        pending.Programme = std::move(programme);
    }

    // Stores the programmes still held; the count of programmes kept.
    std::int64_t Finish() {
        // Programmes still held have no successor, so a stop of 0 stays 0 unless the guide gave
        // one.
        for (auto& [id, pending] : pending_) {
            if (pending.Held) {
                Store(id, pending.Programme);
                pending.Held = false;
            }
        }
        return programmeCount_;
    }

    std::int64_t ChannelCount() const { return channelCount_; }

private:
    struct TPending {
        bool Held = false;
        TXmltvProgramme Programme;
    };

    // The row ids come from the AUTOINCREMENT column, read back with sqlite3_last_insert_rowid
    // right after the insert.
    std::int64_t ChannelRow(const std::string& xmltvId) {
        // Guides list a channel's programmes one after the other.
        if (lastChannel_ != nullptr && *lastChannel_ == xmltvId) {
            return lastChannelRow_;
        }
        auto found = channels_.find(xmltvId);
        if (found == channels_.end()) {
            insertChannel_.Bind(1, guideId_).Bind(2, xmltvId).Run();
            found = channels_.emplace(xmltvId, sqlite3_last_insert_rowid(database_.Handle())).first;
        }
        lastChannel_ = &found->first;
        lastChannelRow_ = found->second;
        return found->second;
    }

    void Store(std::int64_t channel, const TXmltvProgramme& programme) {
        // This is the same rule as the aged-out delete in ImportGuideFile. With spanStart_ = 1000,
        // a stop of 1000 counts as ended, as does a stop of 0 with a start of 999. A start equal
        // to spanEnd_ is dropped as too far ahead.
        const bool ended = programme.Stop != 0 ? programme.Stop <= spanStart_ : programme.Start < spanStart_;
        if (ended || programme.Start >= spanEnd_) {
            return;
        }
        insertProgramme_.Bind(1, channel)
            .Bind(2, programme.Start)
            .Bind(3, programme.Stop)
            .Bind(4, programme.Title)
            .Bind(5, programme.SubTitle)
            .Bind(6, programme.Description)
            .Run();
        ++programmeCount_;
    }

    TGuideDatabase& database_;
    std::int64_t guideId_;
    std::int64_t spanStart_;
    std::int64_t spanEnd_;
    TGuideStatement insertChannel_;
    TGuideStatement insertName_;
    TGuideStatement insertIcon_;
    TGuideStatement setIcon_;
    TGuideStatement insertProgramme_;
    std::unordered_map<std::string, std::int64_t> channels_;
    // Keys of an unordered_map stay where they are while it grows.
    const std::string* lastChannel_ = nullptr;
    std::int64_t lastChannelRow_ = 0;
    // Rows whose channel description has already been taken, so that repeats are ignored.
    std::unordered_set<std::int64_t> described_;
    // At most one held programme per channel row, so channels whose programmes interleave are
    // still paired correctly.
    std::unordered_map<std::int64_t, TPending> pending_;
    std::int64_t channelCount_ = 0;
    std::int64_t programmeCount_ = 0;
};

// The child tables are cleared first because they find their rows through channels.guide_id;
// deleting the channels first would leave those rows unreachable. The guides row itself is kept.
void DeleteGuideRows(TGuideDatabase& database, std::int64_t guideId) {
    for (const char* sql : {
             "DELETE FROM programmes WHERE channel_id IN (SELECT id FROM channels WHERE guide_id = ?1)",
             "DELETE FROM channel_names WHERE channel_id IN (SELECT id FROM channels WHERE guide_id = ?1)",
             "DELETE FROM channel_icons WHERE channel_id IN (SELECT id FROM channels WHERE guide_id = ?1)",
             "DELETE FROM channels WHERE guide_id = ?1",
         }) {
        // Each statement is prepared, run and finalised as a temporary.
        TGuideStatement(database.Handle(), sql).Bind(1, guideId).Run();
    }
}

std::optional<std::int64_t> FindGuide(TGuideDatabase& database, const std::string& source) {
    TGuideStatement find(database.Handle(), "SELECT id FROM guides WHERE source = ?1");
    find.Bind(1, source);
    if (find.Step()) {
        return find.Integer(0);
    }
    return std::nullopt;
}

// Failed, and any value not listed, maps to Failed.
TGuideImportStatus ImportStatus(TXmltvReadStatus status) {
    switch (status) {
    case TXmltvReadStatus::Complete:
        return TGuideImportStatus::Complete;
    case TXmltvReadStatus::Incomplete:
        return TGuideImportStatus::Incomplete;
    case TXmltvReadStatus::Cancelled:
        return TGuideImportStatus::Cancelled;
    case TXmltvReadStatus::Failed:
        break;
    }
    return TGuideImportStatus::Failed;
}

} // namespace

// With now at noon on the 10th, the span runs from midnight of the 9th up to, but not including,
// midnight of the 18th.
std::pair<std::int64_t, std::int64_t> GuideKeptSpan(std::int64_t now) {
    return {LocalMidnight(now, -1), LocalMidnight(now, 8)};
}

TGuideImportResult ImportGuideFile(TGuideDatabase& database, const std::string& source,
                                   const std::string& path, const TGuideImportOptions& options) {
    const std::int64_t now = options.Now != 0 ? options.Now : static_cast<std::int64_t>(std::time(nullptr));
    const auto span = GuideKeptSpan(now);
    TGuideImportResult result;
    try {
        // The database is a cache that is rebuilt when damaged: an import need not wait for the
        // disk to confirm each write, and a larger page cache keeps pages from going out twice.
        database.Execute("PRAGMA synchronous=OFF");
        // A negative size is in KiB, so this allows 32 MiB.
        database.Execute("PRAGMA cache_size=-32768");
        // The commit makes the guide visible at once; copying it from the log into the file is
        // left to Checkpoint, which the caller runs afterwards.
        database.Execute("PRAGMA wal_autocheckpoint=0");
        TTransaction transaction(database);
        TGuideStatement(
            database.Handle(),
            "DELETE FROM programmes WHERE (stop != 0 AND stop <= ?1) OR (stop = 0 AND start < ?1)")
            .Bind(1, span.first)
            .Run();
        // An existing guide keeps its id. A new one is inserted with zero counts, which the UPDATE
        // below sets only on success.
        std::int64_t guideId = 0;
        if (std::optional<std::int64_t> existing = FindGuide(database, source)) {
            guideId = *existing;
            DeleteGuideRows(database, guideId);
        } else {
            TGuideStatement(
                database.Handle(),
                "INSERT INTO guides (source, last_update, channel_count, incomplete) VALUES (?1, 0, 0, 0)")
                .Bind(1, source)
                .Run();
            guideId = sqlite3_last_insert_rowid(database.Handle());
        }

        TGuideWriter writer(database, guideId, span);
        TXmltvReadOptions readOptions;
        readOptions.Language = options.Language;
        readOptions.Cancel = options.Cancel;
        readOptions.OnProgress = options.OnProgress;
        TXmltvReadResult read;
        {
            // The hand-over is finished and destroyed inside this block, before the writer's
            // Finish below stores the programmes still held.
            TXmltvHandOver handOver(writer);
            read = ReadXmltvFile(path, handOver, readOptions);
            handOver.Finish();
        }
        result.Status = ImportStatus(read.Status);
        result.Error = read.Error;
        result.Programmes = writer.Finish();
        result.Channels = writer.ChannelCount();
        // A file damaged before its first entry holds nothing worth replacing the guide with.
        if (result.Status == TGuideImportStatus::Incomplete && result.Channels == 0 &&
            result.Programmes == 0) {
            result.Status = TGuideImportStatus::Failed;
        }
        // Returning without Commit makes the transaction roll back, restoring the aged-out
        // programmes and the guide's previous rows too.
        if (result.Status == TGuideImportStatus::Cancelled || result.Status == TGuideImportStatus::Failed) {
            return result;
        }
        TGuideStatement(
            database.Handle(),
            "UPDATE guides SET last_update = ?2, channel_count = ?3, incomplete = ?4 WHERE id = ?1")
            .Bind(1, guideId)
            .Bind(2, now)
            .Bind(3, result.Channels)
            .Bind(4, std::int64_t{result.Status == TGuideImportStatus::Incomplete})
            .Run();
        transaction.Commit();
    } catch (const EGuideDatabase& error) {
        // The transaction was destroyed, and so rolled back, while unwinding out of the try block.
        return {TGuideImportStatus::Failed, error.what(), 0, 0};
    }
    return result;
}

// PASSIVE copies only what no reader still holds and never invokes the busy handler.
void CheckpointGuide(TGuideDatabase& database) {
    // Never waits for readers: the main thread must not be held up by a writer's maintenance.
    database.Execute("PRAGMA wal_checkpoint(PASSIVE)");
}

// Unlike ImportGuideFile, a database error here propagates as EGuideDatabase after the transaction
// rolls back. An unknown source commits an empty transaction.
void RemoveGuide(TGuideDatabase& database, const std::string& source) {
    TTransaction transaction(database);
    if (std::optional<std::int64_t> guideId = FindGuide(database, source)) {
        DeleteGuideRows(database, *guideId);
        TGuideStatement(database.Handle(), "DELETE FROM guides WHERE id = ?1").Bind(1, *guideId).Run();
    }
    transaction.Commit();
}

} // namespace vistrel
