#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vistrel {

// A failure of the guide database; the message is SQLite's.
class EGuideDatabase : public Exception {
public:
    EGuideDatabase(const std::string& message, int code) : Exception(message), code_(code) {}
    // SQLite's primary result code.
    int Code() const { return code_; }

private:
    int code_;
};

// One prepared statement, reset after each use.
class TGuideStatement {
public:
    TGuideStatement(sqlite3* database, std::string_view sql);
    ~TGuideStatement();
    TGuideStatement(const TGuideStatement&) = delete;
    TGuideStatement& operator=(const TGuideStatement&) = delete;

    TGuideStatement& Bind(int index, std::int64_t value);
    // The text is not copied: it must stay unchanged until the statement has run.
    TGuideStatement& Bind(int index, std::string_view text);
    TGuideStatement& BindNull(int index);
    // True while there is a row to read.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

// The connection to guide.sqlite with the guide's tables. A file that is not a usable guide
// database (damaged, of another program, of a newer layout) is removed and made again, empty.
class TGuideDatabase {
public:
    // checkPages reads every page once to find damage inside the file (slow on large guides: the
    // background import asks for it, the main thread's reading connection does not).
    explicit TGuideDatabase(const std::string& path, bool checkPages = true);
    ~TGuideDatabase();
    TGuideDatabase(const TGuideDatabase&) = delete;
    TGuideDatabase& operator=(const TGuideDatabase&) = delete;

    sqlite3* Handle() const { return database_; }
    // True when the file was missing or unusable and is new and empty now: its guides must be
    // imported again from their sources.
    bool Rebuilt() const { return rebuilt_; }
    void Execute(const char* sql);

private:
    bool TryOpen(const std::string& path, bool checkPages);
    void Upgrade();
    void Close();

    sqlite3* database_ = nullptr;
    bool rebuilt_ = false;
};

} // namespace vistrel
