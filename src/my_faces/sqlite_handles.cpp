/*
 * Wraps SQLite's calls so any failing result code throws DatabaseError with SQLite's message and
 * the system errno. A Statement is prepared once, then bound, stepped and reset for each reuse,
 * and its handle is finalized when it goes. WriteTransaction rolls back in its destructor unless
 * commit succeeded, so a throw anywhere between BEGIN and COMMIT undoes the whole write.
 */
#include "sqlite_handles.h"

namespace moxilo::my_faces {

void throwDatabaseError(sqlite3* db, int code) {
    // With no connection, only SQLite's generic text for the code can be given, and the errno is
    // reported as 0.
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw DatabaseError(code, systemError, message);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* made = nullptr;
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &made, nullptr);
    // Taken before the check, so whatever prepare handed back is finalized by the holder when the
    // throw unwinds.
    handle_.reset(made);
    if (code != SQLITE_OK) {
        throwDatabaseError(db, code);
    }
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(handle_.get(), index, value); code != SQLITE_OK) {
        throwDatabaseError(db_, code);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // Bound as a copy: the caller's text need not outlive the statement.
    if (const int code = sqlite3_bind_text64(handle_.get(), index, text.data(), text.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
        code != SQLITE_OK) {
        throwDatabaseError(db_, code);
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (const int code = sqlite3_bind_null(handle_.get(), index); code != SQLITE_OK) {
        throwDatabaseError(db_, code);
    }
    return *this;
}

// SQLITE_ROW gives true and SQLITE_DONE gives false; any other code, such as busy or a constraint
// refusal, throws.
bool Statement::step() {
    const int code = sqlite3_step(handle_.get());
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    throwDatabaseError(db_, code);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // Clearing the bindings makes a parameter that is not bound again read as NULL rather than as
    // its last value.
    sqlite3_reset(handle_.get());
    sqlite3_clear_bindings(handle_.get());
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(handle_.get(), column);
}

std::string Statement::text(int column) const {
    // The pointer is fetched before the byte count, the order SQLite asks for so the count matches
    // the converted text; a NULL column gives an empty string.
    const auto* bytes = sqlite3_column_text(handle_.get(), column);
    const int size = sqlite3_column_bytes(handle_.get(), column);
    return bytes == nullptr
               ? std::string{}
               : std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool Statement::isNull(int column) const {
    // Tells NULL apart from empty text, which text() returns alike.
    return sqlite3_column_type(handle_.get(), column) == SQLITE_NULL;
}

void execute(sqlite3* db, const char* sql) {
    if (const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); code != SQLITE_OK) {
        throwDatabaseError(db, code);
    }
}

std::string firstAnswer(sqlite3* db, std::string_view sql) {
    Statement statement(db, sql);
    return statement.step() ? statement.text(0) : std::string{};
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db) {
    execute(db, "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    // Reached both when commit was never called and when COMMIT threw, since open_ is still true
    // in both.
    if (open_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void WriteTransaction::commit() {
    execute(db_, "COMMIT");
    // Cleared only after COMMIT succeeded.
    open_ = false;
}

}  // namespace moxilo::my_faces
