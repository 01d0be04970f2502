// Opening the library: the folder, the connection's settings, the schema, and what is done
// with a database that cannot be read.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "fault_status.h"
#include "moxilo/my_faces/store.h"
#include "schema.h"
#include "store_impl.h"

namespace moxilo::my_faces {
namespace {

// Long enough for another program's write (a few pictures flushed to the disk) to end.
constexpr int busyTimeoutMs = 5000;
constexpr const char* pictureFolderName = "pictures";

struct Connection {
    DatabaseHandle db;  // null unless ready for use
    Status status;
    std::string unreadableBecause;  // set when the file should be moved aside
};

bool isUnreadable(int primaryCode, bool fileExisted) {
    const bool damaged = primaryCode == SQLITE_NOTADB || primaryCode == SQLITE_CORRUPT;
    // The folder is known to be writable, so a refusal comes from the file itself.
    const bool refused = primaryCode == SQLITE_CANTOPEN || primaryCode == SQLITE_PERM ||
                         primaryCode == SQLITE_READONLY || primaryCode == SQLITE_AUTH;
    return damaged || (refused && fileExisted);
}

// Settings of every connection, the checks that tell a usable database, the migrations.
// Returns why the file cannot be used as it is, or nothing.
std::string prepare(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
        return "the file may not be written";
    }
    execute(db, "PRAGMA foreign_keys = ON");
    if (const int version = schemaVersion(db); version > latestSchemaVersion()) {
        return "made by a newer version (schema " + std::to_string(version) + ", this one reads " +
               std::to_string(latestSchemaVersion()) + ")";
    }
    if (const std::string check = firstAnswer(db, "PRAGMA quick_check(1)"); check != "ok") {
        return "damaged: " + check;
    }
    // Only now, so a file that is moved aside is moved as it was found.
    if (firstAnswer(db, "PRAGMA journal_mode = WAL") != "wal") {
        throw DatabaseError(SQLITE_ERROR, 0, "the database cannot use a write-ahead log");
    }
    migrate(db);
    // With a write-ahead log this keeps the database whole on a power cut; at most the last
    // records are lost, and their picture files were flushed before.
    execute(db, "PRAGMA synchronous = NORMAL");
    // A search reads up to 400 rows from anywhere in the tables; a page cache of 16 MiB
    // instead of the default 2 MiB keeps them in memory past a record, which reads other pages
    // (with 10,000 faces and 50,000 rows the first search after a record took half as long
    // again as any other with the default).
    execute(db, "PRAGMA cache_size = -16384");
    return {};
}

Connection connect(const std::filesystem::path& file) {
    Connection connection;
    std::error_code ignored;
    const bool existed = std::filesystem::exists(file, ignored);
    sqlite3* raw = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DatabaseHandle db(raw);
    try {
        if (code != SQLITE_OK) {
            throwDatabaseError(raw, code);
        }
        connection.unreadableBecause = prepare(raw);
        if (connection.unreadableBecause.empty()) {
            connection.db = std::move(db);
        }
    } catch (const DatabaseError& error) {
        if (isUnreadable(error.code() & 0xff, existed)) {
            connection.unreadableBecause = error.what();
        } else {
            connection.status = statusOf(error);
        }
    }
    return connection;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::string stamp(sizeof "20261213T193000Z", '\0');
    stamp.resize(std::strftime(stamp.data(), stamp.size(), "%Y%m%dT%H%M%SZ", &utc));
    return stamp;
}

// Renames the database and its log files to a free name with the time in it; returns the
// database's new name.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".unreadable-" + utcStamp();
    std::string aside = base;
    std::error_code error;
    for (int again = 2; std::filesystem::exists(aside, error); ++again) {
        aside = base + "-" + std::to_string(again);
    }
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        const int why = errno;
        throw FileError(
            why, "cannot move the unreadable " + file.string() + " aside: " + std::strerror(why));
    }
    for (const char* log : {"-wal", "-shm"}) {
        std::filesystem::rename(file.string() + log, aside + log, error);
    }
    return aside;
}

bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

Opened Store::open(const std::filesystem::path& folder, Bounds bounds) {
    Opened opened;
    const std::filesystem::path pictures = folder / pictureFolderName;
    if (!isWritableFolder(folder) || !isWritableFolder(pictures)) {
        opened.status = {Fault::unwritableFolder, "cannot write in " + folder.string()};
        return opened;
    }
    const std::filesystem::path file = folder / databaseFileName;
    Connection connection = connect(file);
    if (!connection.unreadableBecause.empty()) {
        try {
            opened.movedAside = moveAside(file);
        } catch (const FileError& error) {
            opened.status = statusOf(error);
            return opened;
        }
        opened.movedAsideBecause = connection.unreadableBecause;
        connection = connect(file);
        if (!connection.unreadableBecause.empty()) {
            connection.status = {Fault::database, connection.unreadableBecause};
        }
    }
    if (!connection.db) {
        opened.status = connection.status;
        return opened;
    }
    opened.store = Store(std::make_unique<Impl>(Impl{
        .databaseFile = file,
        .pictureFolder = pictures,
        .bounds = bounds,
        .db = std::move(connection.db),
        .searchIndex = {},
    }));
    return opened;
}

}  // namespace moxilo::my_faces
