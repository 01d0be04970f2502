#include "search_index.h"

#include <algorithm>

#include "sqlite_handles.h"

namespace moxilo::my_faces {

namespace {

// Newest first; the table is read in its own order and sorted here, which is several times
// faster than walking an index and looking up each row.
template <typename Entry>
void sortNewestFirst(std::vector<Entry>& entries, std::int64_t Entry::*time,
                     std::int64_t Entry::*id) {
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return a.*time != b.*time ? a.*time > b.*time : a.*id > b.*id;
    });
}

}  // namespace

void SearchIndex::refresh(sqlite3* db) {
    std::string version = firstAnswer(db, "PRAGMA data_version");
    if (version != dataVersion_) {
        // Another program changed the database: anything may have changed.
        facesStale_ = true;
        rowsStale_ = true;
    }
    if (facesStale_) {
        readFaces(db);
    }
    if (rowsStale_) {
        readRows(db);
    }
    dataVersion_ = std::move(version);
}

void SearchIndex::readFaces(sqlite3* db) {
    std::vector<FaceEntry> faces;
    Statement read(db, "SELECT last_used, id, favourite, search_text FROM faces");
    while (read.step()) {
        faces.push_back({read.integer(0), read.integer(1), read.integer(2) != 0, read.text(3)});
    }
    sortNewestFirst(faces, &FaceEntry::lastUsed, &FaceEntry::id);
    faces_ = std::move(faces);
    facesStale_ = false;
}

void SearchIndex::readRows(sqlite3* db) {
    std::vector<RowEntry> rows;
    Statement read(db, "SELECT seen, rowid, search_text FROM catalogue_rows");
    while (read.step()) {
        rows.push_back({read.integer(0), read.integer(1), read.text(2)});
    }
    sortNewestFirst(rows, &RowEntry::seen, &RowEntry::rowid);
    rows_ = std::move(rows);
    rowsStale_ = false;
}

std::vector<std::int64_t> SearchIndex::faces(std::string_view folded, bool onlyFavourites,
                                             bool favouritesFirst, std::size_t limit) const {
    std::vector<std::int64_t> found;
    std::vector<std::int64_t> others;  // not favourites, when those come after
    for (const FaceEntry& entry : faces_) {
        if (found.size() >= limit) {
            break;
        }
        if ((onlyFavourites && !entry.favourite) || entry.text.find(folded) == std::string::npos) {
            continue;
        }
        if (favouritesFirst && !entry.favourite) {
            if (others.size() < limit) {
                others.push_back(entry.id);
            }
        } else {
            found.push_back(entry.id);
        }
    }
    found.insert(found.end(), others.begin(), others.end());
    found.resize(std::min(found.size(), limit));
    return found;
}

std::vector<std::int64_t> SearchIndex::catalogueRows(std::string_view folded,
                                                     std::size_t limit) const {
    std::vector<std::int64_t> found;
    for (const RowEntry& entry : rows_) {
        if (found.size() >= limit) {
            break;
        }
        if (entry.text.find(folded) != std::string::npos) {
            found.push_back(entry.rowid);
        }
    }
    return found;
}

}  // namespace moxilo::my_faces
