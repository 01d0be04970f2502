#include "schema.h"

#include <array>
#include <string>

#include "sqlite_handles.h"

namespace moxilo::my_faces {
namespace {

// Migration i takes the database from version i to i + 1. Never edit one that has been
// released: add a new one.
constexpr std::array migrations{
    // 1: faces with their two captions (top_ and bottom_), the picture files they use,
    // catalogue rows seen. search_text holds the case-folded words a search looks through.
    R"sql(
CREATE TABLE pictures (
    file TEXT PRIMARY KEY,
    bytes INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE faces (
    id INTEGER PRIMARY KEY,
    finished TEXT NOT NULL UNIQUE REFERENCES pictures(file),
    thumbnail TEXT NOT NULL REFERENCES pictures(file),
    source TEXT NOT NULL REFERENCES pictures(file),
    moving INTEGER NOT NULL,
    origin_site TEXT,
    origin_item TEXT,
    origin_title TEXT,
    origin_file TEXT,
    made INTEGER NOT NULL,
    last_used INTEGER NOT NULL,
    use_count INTEGER NOT NULL,
    favourite INTEGER NOT NULL DEFAULT 0,
    search_text TEXT NOT NULL,
    top_text TEXT NOT NULL, top_argb INTEGER NOT NULL, top_size INTEGER NOT NULL,
    top_bold INTEGER NOT NULL, top_look INTEGER NOT NULL, top_x INTEGER NOT NULL,
    top_y INTEGER NOT NULL, top_width INTEGER NOT NULL, top_height INTEGER NOT NULL,
    bottom_text TEXT NOT NULL, bottom_argb INTEGER NOT NULL, bottom_size INTEGER NOT NULL,
    bottom_bold INTEGER NOT NULL, bottom_look INTEGER NOT NULL, bottom_x INTEGER NOT NULL,
    bottom_y INTEGER NOT NULL, bottom_width INTEGER NOT NULL, bottom_height INTEGER NOT NULL
);
CREATE INDEX faces_by_use ON faces(last_used DESC, id DESC);
CREATE INDEX faces_by_favourite ON faces(favourite DESC, last_used DESC, id DESC);
CREATE INDEX faces_by_thumbnail ON faces(thumbnail);
CREATE INDEX faces_by_source ON faces(source);
CREATE TABLE catalogue_rows (
    site TEXT NOT NULL,
    item TEXT NOT NULL,
    title TEXT NOT NULL,
    page INTEGER NOT NULL,
    seen INTEGER NOT NULL,
    search_text TEXT NOT NULL,
    PRIMARY KEY (site, item)
);
CREATE INDEX catalogue_rows_by_seen ON catalogue_rows(seen DESC);
)sql",
    // 2: each caption's font family; '' for the faces kept before, which showed the default.
    R"sql(
ALTER TABLE faces ADD COLUMN top_font TEXT NOT NULL DEFAULT '';
ALTER TABLE faces ADD COLUMN bottom_font TEXT NOT NULL DEFAULT '';
)sql",
};

}  // namespace

int latestSchemaVersion() {
    return static_cast<int>(migrations.size());
}

int schemaVersion(sqlite3* db) {
    Statement read(db, "PRAGMA user_version");
    read.step();
    return static_cast<int>(read.integer(0));
}

void migrate(sqlite3* db) {
    if (schemaVersion(db) >= latestSchemaVersion()) {
        return;
    }
    WriteTransaction transaction(db);
    // Read again under the write lock: another program may have migrated meanwhile.
    for (int version = schemaVersion(db); version < latestSchemaVersion(); ++version) {
        execute(db, migrations.at(static_cast<std::size_t>(version)));
        execute(db, ("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
    }
    transaction.commit();
}

}  // namespace moxilo::my_faces
