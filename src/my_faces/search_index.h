#pragma once
// The search texts of the whole library held in memory, so a keystroke's search scans plain
// strings rather than the database's rows (several times faster at 60,000 texts). This
// store's own writes are applied to them in place; they are read again only when another
// program has changed the database, which PRAGMA data_version tells.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moxilo::my_faces {

struct FaceText {
    std::int64_t lastUsed;
    std::int64_t id;
    bool favourite;
    std::string text;
};
struct RowText {
    std::int64_t seen;
    std::int64_t rowid;
    std::string text;
};

class Statement;

// An entry from the columns last_used, id, favourite, search_text (from column 0).
FaceText faceTextOf(const Statement& row);
// An entry from the columns seen, rowid, search_text (from column 0).
RowText rowTextOf(const Statement& row);

// What one write of this store did to the texts, gathered while it runs and applied once it
// is committed. Within a write the drops follow the puts.
struct TextChanges {
    bool everythingDropped = false;  // before the rest
    std::vector<FaceText> facesPut;  // added or changed, as committed
    std::vector<std::int64_t> facesDropped;
    std::vector<RowText> rowsPut;
    std::vector<std::int64_t> rowsDropped;
};

class SearchIndex {
public:
    // A write of this store was committed.
    void apply(const TextChanges& changes);
    // A write of this store failed: everything is read again rather than reasoned about.
    void invalidate();
    // Reads the texts again if another program changed the database; throws DatabaseError.
    void refresh(sqlite3* db);

    // Ids of the faces whose text holds `folded` (all for an empty one), most recently used
    // first, favourites before the rest when asked.
    std::vector<std::int64_t> faces(std::string_view folded, bool onlyFavourites,
                                    bool favouritesFirst, std::size_t limit) const;
    // Row ids of the catalogue rows whose title holds `folded`, most recently seen first.
    std::vector<std::int64_t> catalogueRows(std::string_view folded, std::size_t limit) const;

private:
    void readFaces(sqlite3* db);
    void readRows(sqlite3* db);

    std::vector<FaceText> faces_;  // most recently used first
    std::vector<RowText> rows_;    // most recently seen first
    std::string dataVersion_;
    bool stale_ = true;
};

}  // namespace moxilo::my_faces
