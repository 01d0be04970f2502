#pragma once
// The database's layout, built up by a list of migrations from the first release on.
// PRAGMA user_version holds how many have run.

#include <sqlite3.h>

namespace moxilo::my_faces {

// The version this build writes and reads.
int latestSchemaVersion();

// The database's version, read outside any transaction.
int schemaVersion(sqlite3* db);

// Runs the migrations the database lacks, each set of them in one write transaction, so
// two programs opening one old database at once migrate it once. The caller has checked
// that the version is not newer than latestSchemaVersion().
void migrate(sqlite3* db);

}  // namespace moxilo::my_faces
