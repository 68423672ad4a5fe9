#include "guide/GuideDatabase.h"

#include <sqlite3.h>

#include <cstdio>

namespace vistrel {

namespace {

constexpr int kLayoutVersion = 2;

// Channel ids are never reused, so that an id kept from before an import finds nothing rather
// than another channel. A channel's icon is the first http(s) one its guide gives, NULL for none.
// Times are seconds since 1970 UTC. A programme's stop is 0 when the guide gave none
// and no later programme of its channel told it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS guides (
  id INTEGER PRIMARY KEY,
  source TEXT NOT NULL UNIQUE,
  last_update INTEGER NOT NULL,
  channel_count INTEGER NOT NULL,
  incomplete INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS channels (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  guide_id INTEGER NOT NULL,
  xmltv_id TEXT NOT NULL,
  icon TEXT);
CREATE INDEX IF NOT EXISTS channels_by_guide ON channels (guide_id);
CREATE INDEX IF NOT EXISTS channels_by_xmltv_id ON channels (xmltv_id COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS channel_names (
  channel_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  match_key TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS channel_names_by_channel ON channel_names (channel_id);
CREATE INDEX IF NOT EXISTS channel_names_by_key ON channel_names (match_key);
CREATE TABLE IF NOT EXISTS channel_icons (
  channel_id INTEGER NOT NULL,
  src TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS channel_icons_by_channel ON channel_icons (channel_id);
CREATE TABLE IF NOT EXISTS programmes (
  channel_id INTEGER NOT NULL,
  start INTEGER NOT NULL,
  stop INTEGER NOT NULL,
  title TEXT NOT NULL,
  sub_title TEXT NOT NULL,
  description TEXT NOT NULL,
  PRIMARY KEY (channel_id, start)) WITHOUT ROWID;
)sql";

// The first layout kept every icon but none on the channel itself: it gains the column, filled from
// the icons it has, so that its guides need not be fetched again.
constexpr const char* kFromLayout1 = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE channels ADD COLUMN icon TEXT;
UPDATE channels SET icon = (SELECT src FROM channel_icons WHERE channel_id = channels.id
  AND (src LIKE 'http://%' OR src LIKE 'https://%') ORDER BY rowid LIMIT 1);
PRAGMA user_version=2;
COMMIT;
)sql";

[[noreturn]] void Raise(sqlite3* database, int code) {
    throw EGuideDatabase(database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(code), code & 0xff);
}

} // namespace

TGuideStatement::TGuideStatement(sqlite3* database, std::string_view sql) : database_(database) {
    const int code = sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK) {
        Raise(database, code);
    }
}

TGuideStatement::~TGuideStatement() {
    sqlite3_finalize(statement_);
}

TGuideStatement& TGuideStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

TGuideStatement& TGuideStatement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
}

TGuideStatement& TGuideStatement::BindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

bool TGuideStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(statement_);
    Raise(database_, code);
}

void TGuideStatement::Run() {
    Step();
    Reset();
}

void TGuideStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t TGuideStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string TGuideStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                           : std::string();
}

bool TGuideStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

TGuideDatabase::TGuideDatabase(const std::string& path, bool checkPages) {
    try {
        if (TryOpen(path, checkPages)) {
            return;
        }
    } catch (const EGuideDatabase&) {
        Close();
        throw;
    }
    // The database is only a cache of the guides' sources: start again from nothing.
    Close();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((path + suffix).c_str());
    }
    rebuilt_ = true;
    try {
        if (!TryOpen(path, false)) {
            throw EGuideDatabase("The guide database cannot be made again.", SQLITE_CORRUPT);
        }
    } catch (const EGuideDatabase&) {
        Close();
        throw;
    }
}

TGuideDatabase::~TGuideDatabase() {
    Close();
}

void TGuideDatabase::Close() {
    sqlite3_close_v2(database_);
    database_ = nullptr;
}

bool TGuideDatabase::TryOpen(const std::string& path, bool checkPages) {
    if (sqlite3_open_v2(path.c_str(), &database_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const int code = database_ != nullptr ? sqlite3_errcode(database_) : SQLITE_CANTOPEN;
        std::string message = database_ != nullptr ? sqlite3_errmsg(database_) : sqlite3_errstr(code);
        Close();
        throw EGuideDatabase(message, code);
    }
    // A reader waits a little for a writer's commit rather than failing.
    sqlite3_busy_timeout(database_, 2000);
    try {
        TGuideStatement version(database_, "PRAGMA user_version");
        version.Step();
        const std::int64_t layout = version.Integer(0);
        version.Reset();
        TGuideStatement tables(database_, "SELECT count(*) FROM sqlite_master");
        tables.Step();
        const std::int64_t tableCount = tables.Integer(0);
        tables.Reset();
        if (!rebuilt_ && tableCount == 0) {
            rebuilt_ = true;
        }
        if (layout != 0 && layout != 1 && layout != kLayoutVersion) {
            return false;
        }
        if (tableCount == 0) {
            // Programmes with descriptions fill larger pages better; only a new file takes it.
            Execute("PRAGMA page_size=8192");
        }
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        // After a large import the log is cut back to this size when it starts afresh.
        Execute("PRAGMA journal_size_limit=16777216");
        // A file of this layout is left alone: a reader opening while an import writes must not
        // need the write lock.
        if (layout == 0) {
            Execute(kSchema);
            Execute(("PRAGMA user_version=" + std::to_string(kLayoutVersion)).c_str());
        } else if (layout == 1) {
            Upgrade();
        }
        if (!checkPages) {
            return true;
        }
        // Damage inside the pages shows only when they are read.
        TGuideStatement check(database_, "PRAGMA quick_check(1)");
        const bool healthy = check.Step() && check.Text(0) == "ok";
        check.Reset();
        return healthy;
    } catch (const EGuideDatabase& error) {
        // Only a damaged file is made again; a busy, locked or unreadable one is an error.
        if (error.Code() == SQLITE_CORRUPT || error.Code() == SQLITE_NOTADB) {
            return false;
        }
        throw;
    }
}

void TGuideDatabase::Upgrade() {
    try {
        Execute(kFromLayout1);
    } catch (const EGuideDatabase&) {
        // The other connection may have upgraded it meanwhile; a failed upgrade changes nothing.
        if (!sqlite3_get_autocommit(database_)) {
            Execute("ROLLBACK");
        }
        TGuideStatement version(database_, "PRAGMA user_version");
        if (!version.Step() || version.Integer(0) != kLayoutVersion) {
            throw;
        }
    }
}

void TGuideDatabase::Execute(const char* sql) {
    char* error = nullptr;
    const int code = sqlite3_exec(database_, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw EGuideDatabase(message, code);
    }
}

} // namespace vistrel
