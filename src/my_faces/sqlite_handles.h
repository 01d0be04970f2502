#pragma once
// Owning holders of SQLite's handles, and statements that report a refusal by throwing
// DatabaseError. The throw never leaves the library: every public call of the store
// catches it and turns it into a Status, so the many steps of one write read straight
// and a failure anywhere rolls the whole transaction back.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace moxilo::my_faces {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, int systemError, const std::string& message)
        : std::runtime_error(message), code_(code), systemError_(systemError) {}
    int code() const { return code_; }
    // errno of the failed file call behind an I/O error, 0 when none.
    int systemError() const { return systemError_; }

private:
    int code_;
    int systemError_;
};

// Throws the database's last refusal as a DatabaseError with `code`.
[[noreturn]] void throwDatabaseError(sqlite3* db, int code);

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindNull(int index);

    // Steps once: true while a row is there to read.
    bool step();
    // Steps to the end, for statements that give no rows.
    void run();
    // Ready to run again with new parameters.
    void reset();

    // Columns count from 0, as in SQLite.
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> handle_;
};

// Runs SQL that needs neither parameters nor rows.
void execute(sqlite3* db, const char* sql);
// The first column of the first row the SQL gives, empty when none; the statement is done
// with on return, so it holds no read open.
std::string firstAnswer(sqlite3* db, std::string_view sql);

// BEGIN IMMEDIATE, so the write lock is taken (waiting up to the busy timeout) before
// anything is read that a write depends on; rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();

    void commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace moxilo::my_faces
