#include "search_index.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "sqlite_handles.h"

namespace moxilo::my_faces {

namespace {

// Newest first, the order the texts are kept in.
template <typename Entry>
auto newestFirst(std::int64_t Entry::*time, std::int64_t Entry::*id) {
    return [time, id](const Entry& a, const Entry& b) {
        return a.*time != b.*time ? a.*time > b.*time : a.*id > b.*id;
    };
}

// The table is read in its own order and sorted here, which is several times faster than
// walking an index and looking up each row.
template <typename Entry>
void sortNewestFirst(std::vector<Entry>& entries, std::int64_t Entry::*time,
                     std::int64_t Entry::*id) {
    std::sort(entries.begin(), entries.end(), newestFirst(time, id));
}

// Replaces the entries put (the last put of an id is the row as committed) and drops the
// entries dropped, keeping the order: one pass over the entries and a merge, rather than
// reading or sorting them all again.
template <typename Entry>
void putAndDrop(std::vector<Entry>& entries, const std::vector<Entry>& put,
                const std::vector<std::int64_t>& dropped, std::int64_t Entry::*time,
                std::int64_t Entry::*id) {
    if (put.empty() && dropped.empty()) {
        return;
    }
    std::vector<std::int64_t> gone = dropped;
    std::sort(gone.begin(), gone.end());
    std::vector<Entry> added;
    std::unordered_set<std::int64_t> seen;
    for (auto entry = put.rbegin(); entry != put.rend(); ++entry) {
        if (seen.insert((*entry).*id).second &&
            !std::binary_search(gone.begin(), gone.end(), (*entry).*id)) {
            added.push_back(*entry);
        }
    }
    gone.insert(gone.end(), seen.begin(), seen.end());
    std::sort(gone.begin(), gone.end());
    std::erase_if(entries, [&](const Entry& entry) {
        return std::binary_search(gone.begin(), gone.end(), entry.*id);
    });
    sortNewestFirst(added, time, id);
    const auto kept = static_cast<std::ptrdiff_t>(entries.size());
    std::move(added.begin(), added.end(), std::back_inserter(entries));
    std::inplace_merge(entries.begin(), entries.begin() + kept, entries.end(),
                       newestFirst(time, id));
}

}  // namespace

FaceText faceTextOf(const Statement& row) {
    return {row.integer(0), row.integer(1), row.integer(2) != 0, row.text(3)};
}

RowText rowTextOf(const Statement& row) {
    return {row.integer(0), row.integer(1), row.text(2)};
}

void SearchIndex::apply(const TextChanges& changes) {
    if (changes.everythingDropped) {
        faces_.clear();
        rows_.clear();
    }
    putAndDrop(faces_, changes.facesPut, changes.facesDropped, &FaceText::lastUsed, &FaceText::id);
    putAndDrop(rows_, changes.rowsPut, changes.rowsDropped, &RowText::seen, &RowText::rowid);
}

void SearchIndex::invalidate() {
    stale_ = true;
}

void SearchIndex::refresh(sqlite3* db) {
    // Unchanged by this connection's own commits: it tells only of other programs' writes.
    std::string version = firstAnswer(db, "PRAGMA data_version");
    if (stale_ || version != dataVersion_) {
        readFaces(db);
        readRows(db);
        stale_ = false;
    }
    dataVersion_ = std::move(version);
}

void SearchIndex::readFaces(sqlite3* db) {
    std::vector<FaceText> faces;
    Statement read(db, "SELECT last_used, id, favourite, search_text FROM faces");
    while (read.step()) {
        faces.push_back(faceTextOf(read));
    }
    sortNewestFirst(faces, &FaceText::lastUsed, &FaceText::id);
    faces_ = std::move(faces);
}

void SearchIndex::readRows(sqlite3* db) {
    std::vector<RowText> rows;
    Statement read(db, "SELECT seen, rowid, search_text FROM catalogue_rows");
    while (read.step()) {
        rows.push_back(rowTextOf(read));
    }
    sortNewestFirst(rows, &RowText::seen, &RowText::rowid);
    rows_ = std::move(rows);
}

std::vector<std::int64_t> SearchIndex::faces(std::string_view folded, bool onlyFavourites,
                                             bool favouritesFirst, std::size_t limit) const {
    std::vector<std::int64_t> found;
    std::vector<std::int64_t> others;  // not favourites, when those come after
    for (const FaceText& entry : faces_) {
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
    for (const RowText& entry : rows_) {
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
