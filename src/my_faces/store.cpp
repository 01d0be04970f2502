/*
 * Carries out the store's public calls. Each write opens a write transaction, runs its steps
 * through a Writer that gathers their effect on the search texts in a TextChanges, commits, and
 * then either applies those changes to the in-memory SearchIndex or marks it stale. Every call
 * runs inside guarded, which yields the Status it reports. Picture bytes are named by content,
 * written into the picture folder and listed in the pictures table before a face row refers to
 * them, and files no face uses are removed while the write lock is held. Searches refresh the
 * index, take ids from it and read each row back by id.
 */
#include "moxilo/my_faces/store.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "guarded.h"
#include "picture_files.h"
#include "search_text.h"
#include "store_impl.h"

namespace moxilo::my_faces {
namespace {

// readFace reads these columns by position (0 to 32). The closing newline lets a WHERE clause be
// appended straight after.
constexpr std::string_view selectFaces = R"sql(
SELECT id, finished, thumbnail, source, moving, origin_site, origin_item, origin_title,
       origin_file, made, last_used, use_count, favourite,
       top_text, top_argb, top_size, top_bold, top_look, top_x, top_y, top_width, top_height,
       top_font, bottom_text, bottom_argb, bottom_size, bottom_bold, bottom_look, bottom_x,
       bottom_y, bottom_width, bottom_height, bottom_font
FROM faces
)sql";
// top_text is column 13 here. Each caption spans captionColumns columns, so bottom_text is 23 and
// bottom_font 32.
constexpr int firstCaptionColumn = 13;
// What a face's search entry is read from (see faceTextOf).
constexpr std::string_view returningFaceText = " RETURNING last_used, id, favourite, search_text";
// Text, colour, size, bold, look, the four place values and the font, in the same order in
// readCaption, bindCaption and both SQL column lists.
constexpr int captionColumns = 10;

std::int64_t flag(bool on) {
    return on ? 1 : 0;
}

// Moments are kept in the database as integer counts since the epoch.
Moment momentOf(std::int64_t milliseconds) {
    return Moment(std::chrono::milliseconds(milliseconds));
}

std::int64_t millisecondsOf(Moment moment) {
    return moment.time_since_epoch().count();
}

CaptionState readCaption(const Statement& row, int first) {
    return {
        .text = row.text(first),
        .argb = static_cast<std::uint32_t>(row.integer(first + 1)),
        .size = static_cast<int>(row.integer(first + 2)),
        .bold = row.integer(first + 3) != 0,
        .look = static_cast<int>(row.integer(first + 4)),
        .place = {static_cast<int>(row.integer(first + 5)),
                  static_cast<int>(row.integer(first + 6)),
                  static_cast<int>(row.integer(first + 7)),
                  static_cast<int>(row.integer(first + 8))},
        .font = row.text(first + 9),
    };
}

void bindCaption(Statement& statement, int first, const CaptionState& caption) {
    // argb is widened to 64 bits, so colours with the top bit set stay positive in the database.
    statement.bind(first, caption.text).bind(first + 1, std::int64_t{caption.argb});
    statement.bind(first + 2, std::int64_t{caption.size}).bind(first + 3, flag(caption.bold));
    statement.bind(first + 4, std::int64_t{caption.look});
    statement.bind(first + 5, std::int64_t{caption.place.x});
    statement.bind(first + 6, std::int64_t{caption.place.y});
    statement.bind(first + 7, std::int64_t{caption.place.width});
    statement.bind(first + 8, std::int64_t{caption.place.height});
    statement.bind(first + 9, caption.font);
}

Face readFace(const Statement& row, const std::filesystem::path& pictureFolder) {
    Face face;
    face.id = row.integer(0);
    face.finished = pictureFolder / row.text(1);
    face.thumbnail = pictureFolder / row.text(2);
    face.source = pictureFolder / row.text(3);
    face.moving = row.integer(4) != 0;
    // insertFace leaves origin_file NULL exactly for catalogue faces, so its NULL picks
    // CatalogueOrigin.
    if (row.isNull(8)) {
        face.origin = CatalogueOrigin{row.text(5), row.text(6), row.text(7)};
    } else {
        face.origin = FileOrigin{row.text(8)};
    }
    face.made = momentOf(row.integer(9));
    face.lastUsed = momentOf(row.integer(10));
    face.useCount = row.integer(11);
    face.favourite = row.integer(12) != 0;
    // Slot 0 reads from column 13 and slot 1 from column 23.
    for (std::size_t slot = 0; slot < face.captions.size(); ++slot) {
        face.captions.at(slot) =
            readCaption(row, firstCaptionColumn + static_cast<int>(slot) * captionColumns);
    }
    return face;
}

// The words a search looks through: both captions and where the face came from.
std::string searchTextOf(const NewFace& face) {
    // Captions "Hi" and "There" with catalogue title "Cat" give "hi\nthere\ncat"; the newline
    // keeps one caption's last word from running into the next.
    std::string words;
    for (const CaptionState& caption : face.captions) {
        words += caption.text;
        words += '\n';
    }
    if (const auto* catalogue = std::get_if<CatalogueOrigin>(&face.origin)) {
        words += catalogue->title;
    } else {
        words += std::get<FileOrigin>(face.origin).fileName;
    }
    return foldedForSearch(words);
}

// The steps of the writes, each run inside the caller's write transaction; what they do to
// the search texts goes into `changes`.
class Writer {
public:
    // Holds references only, so a Writer must not outlive the call that owns the folder path and
    // the TextChanges.
    Writer(sqlite3* db, const std::filesystem::path& pictureFolder, TextChanges& changes)
        : db_(db), pictureFolder_(pictureFolder), changes_(changes) {}

    std::optional<std::int64_t> faceWithFinished(const std::string& finished) {
        // finished is unique in the table, so at most one id comes back.
        Statement find(db_, "SELECT id FROM faces WHERE finished = ?1");
        find.bind(1, finished);
        return find.step() ? std::optional(find.integer(0)) : std::nullopt;
    }

    bool countUse(std::int64_t id, Moment when) {
        // max keeps last_used from going back: with last_used 5000 and when 4000 it stays 5000,
        // while use_count still rises. Returns false when no face has the id.
        Statement update(db_, std::string("UPDATE faces SET last_used = max(last_used, ?2), "
                                          "use_count = use_count + 1 WHERE id = ?1") +
                                  std::string(returningFaceText));
        update.bind(1, id).bind(2, millisecondsOf(when));
        return putFace(update);
    }

    bool setFavourite(std::int64_t id, bool favourite) {
        Statement update(db_, std::string("UPDATE faces SET favourite = ?2 WHERE id = ?1") +
                                  std::string(returningFaceText));
        update.bind(1, id).bind(2, flag(favourite));
        return putFace(update);
    }

    bool isListed(const std::string& file) {
        Statement listed(db_, "SELECT 1 FROM pictures WHERE file = ?1");
        listed.bind(1, file);
        return listed.step();
    }

    // Makes sure the picture's file is there and listed. Under the write lock, so no other
    // program removes it between the look and the row.
    void keepPicture(const std::string& file, std::span<const std::byte> bytes) {
        const std::filesystem::path path = pictureFolder_ / file;
        // The name is the content's hash, so a file already there with the right size is taken as
        // these bytes.
        if (!isKept(path, bytes.size())) {
            writeWhole(path, bytes);
        }
        if (!isListed(file)) {
            Statement list(db_, "INSERT INTO pictures (file, bytes) VALUES (?1, ?2)");
            list.bind(1, file).bind(2, static_cast<std::int64_t>(bytes.size())).run();
        }
    }

    std::int64_t insertFace(const NewFace& face, const std::array<std::string, 3>& files) {
        // ?9 fills both made and last_used, use_count starts at 1, and favourite takes its default
        // 0.
        Statement insert(db_, std::string(R"sql(
INSERT INTO faces (finished, thumbnail, source, moving, origin_site, origin_item, origin_title,
                   origin_file, made, last_used, use_count, search_text,
                   top_text, top_argb, top_size, top_bold, top_look, top_x, top_y, top_width,
                   top_height, top_font, bottom_text, bottom_argb, bottom_size, bottom_bold,
                   bottom_look, bottom_x, bottom_y, bottom_width, bottom_height, bottom_font)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, 1, ?10,
        ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,
        ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30))sql") +
                                  std::string(returningFaceText));
        insert.bind(1, files[0]).bind(2, files[1]).bind(3, files[2]);
        // A face counts as moving when its finished picture was named with the .gif extension.
        insert.bind(4, flag(files[0].ends_with(".gif")));
        if (const auto* catalogue = std::get_if<CatalogueOrigin>(&face.origin)) {
            insert.bind(5, catalogue->site).bind(6, catalogue->itemId).bind(7, catalogue->title);
            insert.bindNull(8);
        } else {
            insert.bindNull(5).bindNull(6).bindNull(7);
            insert.bind(8, std::get<FileOrigin>(face.origin).fileName);
        }
        insert.bind(9, millisecondsOf(face.when)).bind(10, searchTextOf(face));
        for (std::size_t slot = 0; slot < face.captions.size(); ++slot) {
            // Slot 0 binds ?11 to ?20 and slot 1 binds ?21 to ?30.
            bindCaption(insert, 11 + static_cast<int>(slot) * captionColumns,
                        face.captions.at(slot));
        }
        putFace(insert);
        // Read after putFace has run the insert to its end, so it is this insert's row id.
        return sqlite3_last_insert_rowid(db_);
    }

    // Drops the face and the pictures no other face uses; returns the bytes freed, or
    // nothing when there is no such face. The files go before the commit, under the
    // write lock, so no other program can meanwhile come to rely on one: if the commit
    // then fails, the faces kept show their pictures as missing.
    std::optional<std::int64_t> dropFace(std::int64_t id) {
        Statement read(db_, "SELECT finished, thumbnail, source FROM faces WHERE id = ?1");
        read.bind(1, id);
        if (!read.step()) {
            return std::nullopt;
        }
        std::vector<std::string> files{read.text(0), read.text(1), read.text(2)};
        // A face may use one file in more than one role; after sorting and unique each file is
        // checked and counted once.
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        Statement drop(db_, "DELETE FROM faces WHERE id = ?1");
        drop.bind(1, id).run();
        // Queued for the search index; it takes effect only once the caller commits.
        changes_.facesDropped.push_back(id);
        std::int64_t freed = 0;
        for (const std::string& file : files) {
            freed += dropPictureIfUnused(file);
        }
        return freed;
    }

    // Drops least recently used faces that are not favourites, and not `kept`, until the
    // library is within its bounds; returns how many went.
    std::int64_t evictBeyond(const Bounds& bounds, std::int64_t kept) {
        // Read once; the loop then tracks both totals itself rather than querying again after each
        // drop.
        Statement totals(db_,
                         "SELECT (SELECT count(*) FROM faces), "
                         "(SELECT coalesce(sum(bytes), 0) FROM pictures)");
        totals.step();
        std::int64_t faces = totals.integer(0);
        std::int64_t bytes = totals.integer(1);
        std::int64_t evicted = 0;
        Statement oldest(db_,
                         "SELECT id FROM faces WHERE favourite = 0 AND id != ?1 "
                         "ORDER BY last_used ASC, id ASC LIMIT 1");
        // With maxFaces 100 and 102 faces, the two least recently used non-favourites go, unless
        // one is `kept`, which is passed over. The bytes bound is checked the same way against the
        // pictures freed.
        while (faces > bounds.maxFaces || bytes > bounds.maxPictureBytes) {
            // Reset and bound again each time, since the previous step changed the table.
            oldest.reset();
            oldest.bind(1, kept);
            if (!oldest.step()) {
                break;  // only favourites left: they stay
            }
            // dropFace gives the bytes of the pictures it freed; shared pictures free nothing.
            bytes -= dropFace(oldest.integer(0)).value_or(0);
            --faces;
            ++evicted;
        }
        return evicted;
    }

    void dropEverything() {
        // Names are collected before the rows go, because afterwards nothing lists the files to
        // remove.
        Statement files(db_, "SELECT file FROM pictures");
        std::vector<std::string> names;
        while (files.step()) {
            names.push_back(files.text(0));
        }
        execute(db_, "DELETE FROM faces; DELETE FROM pictures; DELETE FROM catalogue_rows;");
        // Tells the search index to empty both lists before applying anything else.
        changes_.everythingDropped = true;
        for (const std::string& name : names) {
            removePicture(pictureFolder_ / name);
        }
    }

private:
    // Runs a statement that returns the face's search entry; false when no face was changed.
    bool putFace(Statement& statement) {
        // The first step runs the write and gives the RETURNING row; no row means no face matched
        // the id.
        if (!statement.step()) {
            return false;
        }
        changes_.facesPut.push_back(faceTextOf(statement));
        // Steps to the end, so the statement is finished before it is reused or destroyed.
        statement.run();
        return true;
    }

    std::int64_t dropPictureIfUnused(const std::string& file) {
        // Three separate EXISTS checks, one per column, so each can use that column's index.
        Statement used(db_,
                       "SELECT EXISTS (SELECT 1 FROM faces WHERE finished = ?1) "
                       "OR EXISTS (SELECT 1 FROM faces WHERE thumbnail = ?1) "
                       "OR EXISTS (SELECT 1 FROM faces WHERE source = ?1)");
        used.bind(1, file).step();
        if (used.integer(0) != 0) {
            return 0;
        }
        Statement drop(db_, "DELETE FROM pictures WHERE file = ?1 RETURNING bytes");
        drop.bind(1, file);
        // 0 when the file was not listed.
        const std::int64_t bytes = drop.step() ? drop.integer(0) : 0;
        drop.run();
        // The file is removed only once no face row names it.
        removePicture(pictureFolder_ / file);
        return bytes;
    }

    sqlite3* db_;
    const std::filesystem::path& pictureFolder_;
    TextChanges& changes_;
};

// Keeps the search texts in step with a write: what it committed, or (after a failure, which
// is rare) everything read again at the next search.
void keepInStep(SearchIndex& searchIndex, const Status& status, const TextChanges& changes) {
    // On success the index gets exactly the committed changes; on failure it reads everything
    // again at the next refresh.
    if (status.ok()) {
        searchIndex.apply(changes);
    } else {
        searchIndex.invalidate();
    }
}

// Runs a change of one face in a write transaction; `change` says whether the face was there.
template <typename Change>
Status changeFace(sqlite3* db, const std::filesystem::path& pictureFolder, SearchIndex& searchIndex,
                  std::int64_t id, Change&& change) {
    // Set inside the transaction; read only when the write succeeded.
    bool known = false;
    TextChanges changes;
    Status status = guarded([&] {
        WriteTransaction transaction(db);
        Writer writer(db, pictureFolder, changes);
        known = change(writer);
        transaction.commit();
    });
    keepInStep(searchIndex, status, changes);
    // A write that succeeded but found no face is still reported as unknownFace.
    if (status.ok() && !known) {
        return {Fault::unknownFace, "no face " + std::to_string(id)};
    }
    return status;
}

}  // namespace

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

const std::filesystem::path& Store::databaseFile() const {
    return impl_->databaseFile;
}
const std::filesystem::path& Store::pictureFolder() const {
    return impl_->pictureFolder;
}

// Reads the finished, thumbnail and source bytes of a face. Either it counts one more use of an
// existing face with the same finished picture, or it stores the pictures and a new face and then
// evicts to stay within bounds.
Recorded Store::record(const NewFace& face) {
    Recorded recorded;
    const std::array<std::span<const std::byte>, 3> pictures{face.finished, face.thumbnail,
                                                             face.source};
    TextChanges changes;
    recorded.status = guarded([&] {
        std::array<std::string, 3> files;
        // Hashing happens before BEGIN IMMEDIATE, so the write lock is not held while the bytes
        // are hashed.
        std::transform(pictures.begin(), pictures.end(), files.begin(), pictureFileName);
        WriteTransaction transaction(impl_->db.get());
        Writer writer(impl_->db.get(), impl_->pictureFolder, changes);
        // Identical finished bytes give the same name, so the face is already kept: it is only
        // marked used.
        if (const auto known = writer.faceWithFinished(files[0])) {
            writer.countUse(*known, face.when);
            transaction.commit();
            recorded.faceId = *known;
            recorded.alreadyKept = true;
            return;
        }
        std::vector<std::string> unlisted;
        // Gathered before keepPicture lists them, so on failure only files this call added to the
        // table are removed.
        std::copy_if(files.begin(), files.end(), std::back_inserter(unlisted),
                     [&](const std::string& file) { return !writer.isListed(file); });
        try {
            for (std::size_t i = 0; i < files.size(); ++i) {
                writer.keepPicture(files.at(i), pictures.at(i));
            }
            const std::int64_t id = writer.insertFace(face, files);
            // The new face's id is passed as kept, so eviction never drops the face just recorded.
            recorded.evicted = writer.evictBeyond(impl_->bounds, id);
            transaction.commit();
            recorded.faceId = id;
        } catch (...) {
            // Nothing is committed, so no row refers to the files that were not listed
            // before; still under the write lock, so no other program has come to rely on
            // them either.
            for (const std::string& file : unlisted) {
                removePicture(impl_->pictureFolder / file);
            }
            throw;
        }
    });
    keepInStep(impl_->searchIndex, recorded.status, changes);
    if (!recorded.status.ok()) {
        // On failure only the status is kept; faceId, evicted and alreadyKept go back to their
        // defaults.
        recorded = {.status = std::move(recorded.status)};
    }
    return recorded;
}

// Upserts each row and then trims the table to the newest maxCatalogueRows, all in one
// transaction.
Status Store::rememberCatalogueRows(std::span<const CatalogueRow> rows) {
    TextChanges changes;
    Status status = guarded([&] {
        WriteTransaction transaction(impl_->db.get());
        Statement upsert(impl_->db.get(), R"sql(
INSERT INTO catalogue_rows (site, item, title, page, seen, search_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT (site, item) DO UPDATE SET
    title = excluded.title, page = excluded.page, seen = max(seen, excluded.seen),
    search_text = excluded.search_text
RETURNING seen, rowid, search_text)sql");
        for (const CatalogueRow& row : rows) {
            upsert.reset();
            upsert.bind(1, row.site).bind(2, row.itemId).bind(3, row.title);
            upsert.bind(4, std::int64_t{row.page}).bind(5, millisecondsOf(row.seen));
            upsert.bind(6, foldedForSearch(row.title));
            // The RETURNING row gives the row as stored after the upsert, with the larger seen. An
            // item given twice is queued twice, and the index keeps the last.
            while (upsert.step()) {
                changes.rowsPut.push_back(rowTextOf(upsert));
            }
        }
        Statement forget(impl_->db.get(), R"sql(
DELETE FROM catalogue_rows WHERE rowid IN (
    SELECT rowid FROM catalogue_rows ORDER BY seen DESC, rowid DESC LIMIT -1 OFFSET ?1)
RETURNING rowid)sql");
        forget.bind(1, impl_->bounds.maxCatalogueRows);
        while (forget.step()) {
            changes.rowsDropped.push_back(forget.integer(0));
        }
        transaction.commit();
    });
    keepInStep(impl_->searchIndex, status, changes);
    return status;
}

Found Store::search(const Query& query) {
    Found found;
    found.status = guarded([&] {
        sqlite3* db = impl_->db.get();
        // Reads the texts again first if another program has written since the last search.
        impl_->searchIndex.refresh(db);
        const std::string folded = foldedForSearch(query.text);
        // A negative limit counts as 0, which finds nothing.
        const auto limit = static_cast<std::size_t>(std::max(query.limit, 0));
        // Prepared once and reset for each id.
        Statement face(db, std::string(selectFaces) + "WHERE id = ?1");
        for (const std::int64_t id :
             impl_->searchIndex.faces(folded, query.onlyFavourites, query.favouritesFirst, limit)) {
            face.reset();
            // A face another program removed since the index was read is passed over.
            if (face.bind(1, id).step()) {
                found.faces.push_back(readFace(face, impl_->pictureFolder));
            }
        }
        // Catalogue rows are searched only when there is text to match and favourites alone were
        // not asked for.
        if (folded.empty() || query.onlyFavourites) {
            return;
        }
        Statement row(db,
                      "SELECT site, item, title, page, seen FROM catalogue_rows "
                      "WHERE rowid = ?1");
        for (const std::int64_t rowid : impl_->searchIndex.catalogueRows(folded, limit)) {
            row.reset();
            if (row.bind(1, rowid).step()) {
                found.catalogueRows.push_back({row.text(0), row.text(1), row.text(2),
                                               static_cast<int>(row.integer(3)),
                                               momentOf(row.integer(4))});
            }
        }
    });
    if (!found.status.ok()) {
        // On failure both lists are emptied, so none of the results read before the failure are
        // returned.
        found.faces.clear();
        found.catalogueRows.clear();
    }
    return found;
}

std::optional<Face> Store::face(std::int64_t id) {
    // Empty both when no face has the id and when reading fails, since guarded's status is not
    // kept.
    std::optional<Face> face;
    guarded([&] {
        Statement read(impl_->db.get(), std::string(selectFaces) + "WHERE id = ?1");
        read.bind(1, id);
        if (read.step()) {
            face = readFace(read, impl_->pictureFolder);
        }
    });
    return face;
}

Counts Store::counts() {
    Counts counts;
    counts.status = guarded([&] {
        // One statement, so all four counts come from the same snapshot of the database.
        Statement read(impl_->db.get(), R"sql(
SELECT (SELECT count(*) FROM faces), (SELECT count(*) FROM pictures),
       (SELECT coalesce(sum(bytes), 0) FROM pictures), (SELECT count(*) FROM catalogue_rows))sql");
        read.step();
        counts.faces = read.integer(0);
        counts.pictureFiles = read.integer(1);
        counts.pictureBytes = read.integer(2);
        counts.catalogueRows = read.integer(3);
    });
    return counts;
}

Status Store::markUsed(std::int64_t id, Moment when) {
    return changeFace(impl_->db.get(), impl_->pictureFolder, impl_->searchIndex, id,
                      [&](Writer& writer) { return writer.countUse(id, when); });
}

Status Store::setFavourite(std::int64_t id, bool favourite) {
    return changeFace(impl_->db.get(), impl_->pictureFolder, impl_->searchIndex, id,
                      [&](Writer& writer) { return writer.setFavourite(id, favourite); });
}

Status Store::remove(std::int64_t id) {
    // dropFace gives nothing for an unknown id, which changeFace reports as unknownFace.
    return changeFace(impl_->db.get(), impl_->pictureFolder, impl_->searchIndex, id,
                      [&](Writer& writer) { return writer.dropFace(id).has_value(); });
}

Status Store::clear() {
    TextChanges changes;
    Status status = guarded([&] {
        WriteTransaction transaction(impl_->db.get());
        // The files go before the commit, while the write lock is held; if the commit then fails,
        // the rows stay and their pictures are missing.
        Writer(impl_->db.get(), impl_->pictureFolder, changes).dropEverything();
        transaction.commit();
    });
    keepInStep(impl_->searchIndex, status, changes);
    return status;
}

}  // namespace moxilo::my_faces
