#pragma once
// The search texts of the whole library held in memory, so a keystroke's search scans plain
// strings rather than the database's rows (several times faster at 60,000 texts). Read
// again when the database has changed: by this store, which says so, or by another program,
// which PRAGMA data_version tells.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moxilo::my_faces {

class SearchIndex {
public:
    // This store changed the faces, or the catalogue rows: only that part is read again.
    void facesChanged() { facesStale_ = true; }
    void catalogueRowsChanged() { rowsStale_ = true; }
    // Reads the texts again if the database changed since; throws DatabaseError.
    void refresh(sqlite3* db);

    // Ids of the faces whose text holds `folded` (all for an empty one), most recently used
    // first, favourites before the rest when asked.
    std::vector<std::int64_t> faces(std::string_view folded, bool onlyFavourites,
                                    bool favouritesFirst, std::size_t limit) const;
    // Row ids of the catalogue rows whose title holds `folded`, most recently seen first.
    std::vector<std::int64_t> catalogueRows(std::string_view folded, std::size_t limit) const;

private:
    struct FaceEntry {
        std::int64_t lastUsed;
        std::int64_t id;
        bool favourite;
        std::string text;
    };
    struct RowEntry {
        std::int64_t seen;
        std::int64_t rowid;
        std::string text;
    };

    void readFaces(sqlite3* db);
    void readRows(sqlite3* db);

    std::vector<FaceEntry> faces_;  // most recently used first
    std::vector<RowEntry> rows_;    // most recently seen first
    std::string dataVersion_;
    bool facesStale_ = true;
    bool rowsStale_ = true;
};

}  // namespace moxilo::my_faces
