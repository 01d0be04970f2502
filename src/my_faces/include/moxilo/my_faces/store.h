#pragma once
// The user's library of faces: one SQLite database in a folder, the pictures as files
// beside it named by their content hash. Several stores (several running programs) may
// be open on one folder at once. Calls block on the disk: run them off the interface
// thread. One store is used by one thread at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "moxilo/my_faces/face.h"
#include "moxilo/my_faces/outcome.h"

namespace moxilo::my_faces {

struct Bounds {
    std::int64_t maxFaces = 10'000;
    std::int64_t maxPictureBytes = std::int64_t{2} << 30;
    // The rows seen longest ago go first.
    std::int64_t maxCatalogueRows = 200'000;
};

struct Opened;

struct Recorded {
    Status status;
    std::int64_t faceId = 0;   // 0 when not recorded
    bool alreadyKept = false;  // the same finished picture was kept before: only its use counted
    std::int64_t evicted = 0;  // faces dropped to stay within the bounds
};

struct Query {
    std::string text;  // UTF-8; any substring of a caption, title or file name; empty for all
    bool onlyFavourites = false;
    bool favouritesFirst = false;
    int limit = 200;
};

struct Found {
    Status status;
    std::vector<Face> faces;  // most recently used first (favourites first when asked)
    // Catalogue rows whose title holds the text, most recently seen first; none for an empty
    // text or when only favourites are asked for.
    std::vector<CatalogueRow> catalogueRows;
};

struct Counts {
    Status status;
    std::int64_t faces = 0;
    std::int64_t pictureFiles = 0;
    std::int64_t pictureBytes = 0;
    std::int64_t catalogueRows = 0;
};

class Store {
public:
    // Opens (or makes) the library in `folder`, making the folder if needed. A database that
    // cannot be read (damaged, not a database, from a newer version, refused by its
    // permissions) is moved aside with the time in its name and a fresh one made: see Opened.
    static Opened open(const std::filesystem::path& folder, Bounds bounds = {});

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store();

    // Keeps a face: its picture files are written whole before the row that refers to them
    // is committed. On failure the library stays as it was.
    Recorded record(const NewFace& face);
    // Keeps the rows (new ones added, known ones given the new title, page and time).
    Status rememberCatalogueRows(std::span<const CatalogueRow> rows);

    // The first search, and the first after another program changed the library, reads every
    // search text into memory (a few tens of ms for a full library); the searches after scan
    // that, kept in step with this store's own changes.
    Found search(const Query& query);
    std::optional<Face> face(std::int64_t id);
    Counts counts();

    // The face was sent again: counts one use at `when`.
    Status markUsed(std::int64_t id, Moment when);
    Status setFavourite(std::int64_t id, bool favourite);
    // Drops the face, and its picture files when no other face uses them.
    Status remove(std::int64_t id);
    // Empties the library: every face, every picture file it kept, every catalogue row.
    Status clear();

    const std::filesystem::path& databaseFile() const;
    const std::filesystem::path& pictureFolder() const;

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct Opened {
    std::optional<Store> store;  // none when nothing can be kept (see status)
    Status status;               // why not, when there is no store
    // Where an unreadable database was moved (empty when none was), and why: the store is
    // then a fresh, empty one. The picture files are left where they are.
    std::filesystem::path movedAside;
    std::string movedAsideBecause;
};

// The database file's name inside the folder.
inline constexpr const char* databaseFileName = "faces.sqlite3";

}  // namespace moxilo::my_faces
