/*
 * Every store call from the interface runs on a worker, and its outcome comes back as a signal. A
 * shared Shelf holds the optional store behind a mutex, and each worker locks it for its whole
 * call. open puts the store on the shelf, and until then searches return nothing and writes are
 * refused. Writes go through runWrite, whose result reaches writeDone through the mailbox;
 * searches go through a latest-only runner, and thumbnail reads never touch the store. When no
 * worker can be started, the job runs right away on the calling thread.
 */
#include "my_faces/face_library.h"

#include <QImageReader>

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

namespace moxilo::app {
namespace {

// A view over the QByteArray's own bytes, valid only while that array lives; in record, `face`
// outlives the store call.
std::span<const std::byte> bytesOf(const QByteArray& bytes) {
    return std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString reasonOf(const my_faces::Status& status) {
    return QString::fromStdString(status.message);
}

// Reads the whole file, then scales it to fit; an unreadable file gives a null image, which the
// list treats as missing.
QImage readThumbnail(const std::filesystem::path& file, QSize size) {
    QImageReader reader(QString::fromStdU16String(file.u16string()));
    const QImage read = reader.read();
    if (read.isNull()) {
        return {};
    }
    return read.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// The store and the lock that lets one worker at a time use it.
struct FaceLibrary::Shelf {
    std::mutex mutex;
    std::optional<my_faces::Store> store;
};

// Shelf and mailbox are held by shared pointers so that running jobs can keep them after this
// object is gone.
FaceLibrary::FaceLibrary(BackgroundTasks& tasks, QObject* parent)
    : QObject(parent),
      tasks_(tasks),
      shelf_(std::make_shared<Shelf>()),
      mailbox_(std::make_shared<InterfaceMailbox>(this)),
      searches_(tasks) {}

FaceLibrary::~FaceLibrary() {
    // Closed before the object goes, which is what the promise about `this` in runWrite rests on.
    mailbox_->close();
}

void FaceLibrary::open(std::filesystem::path folder, my_faces::Bounds bounds) {
    // The store is move-only: it goes onto the shelf on the worker, and only
    // what is to be said about it comes back.
    auto opening = [this, shelf = shelf_, mailbox = mailbox_, folder = std::move(folder),
                    bounds](const std::stop_token& /*shutDown*/) {
        // Opening runs without the lock; only placing the store on the shelf is locked, and a
        // search that comes first finds no store.
        my_faces::Opened opened = my_faces::Store::open(folder, bounds);
        OpenOutcome outcome{opened.status, opened.movedAside, opened.movedAsideBecause};
        {
            const std::lock_guard lock(shelf->mutex);
            shelf->store = std::move(opened.store);
        }
        mailbox->post([this, outcome = std::move(outcome)] { openDone(outcome); });
    };
    // No worker: runs here, with a default stop token that never asks to stop.
    if (!tasks_.start(opening)) {
        opening(std::stop_token());
    }
}

void FaceLibrary::openDone(const OpenOutcome& outcome) {
    // A damaged library moved aside is reported even when opening then succeeds.
    if (!outcome.movedAside.empty()) {
        emit failed({Operation::facesMovedAside,
                     QString::fromStdString(outcome.movedAside.string()) + QStringLiteral("：") +
                         QString::fromStdString(outcome.movedAsideBecause)});
    }
    if (!outcome.status.ok()) {
        emit failed({Operation::openFaces, reasonOf(outcome.status)});
        return;
    }
    // Set only on success, so isOpen stays false after a failed open.
    open_ = true;
    emit changed();
}

void FaceLibrary::search(my_faces::Query query) {
    searches_.start(
        [shelf = shelf_, query = std::move(query)](const std::stop_token& stop) {
            // Checked before and again after the lock, since the wait for the mutex may be long.
            if (stop.stop_requested()) {
                return my_faces::Found{};
            }
            const std::lock_guard lock(shelf->mutex);
            // Overtaken while waiting for the store: its result would be dropped anyway.
            if (stop.stop_requested() || !shelf->store) {
                return my_faces::Found{};
            }
            return shelf->store->search(query);
        },
        [this](const my_faces::Found& result) {
            // A failed search is still delivered, so the window gets an empty result along with
            // the status.
            if (!result.status.ok()) {
                emit failed({Operation::searchFaces, reasonOf(result.status)});
            }
            emit found(result);
        });
}

void FaceLibrary::record(FaceToKeep face) {
    record([face = std::move(face)] { return face; });
}

void FaceLibrary::record(std::function<FaceToKeep()> make) {
    runWrite(
        [make = std::move(make)](my_faces::Store& store) {
            // `make` runs while runWrite holds the lock, so encoding the pictures holds back other
            // store calls until it is done.
            const FaceToKeep face = make();
            return store
                .record({bytesOf(face.finished), bytesOf(face.thumbnail), bytesOf(face.source),
                         face.captions, face.origin, face.when})
                .status;
        },
        Operation::recordFace);
}

void FaceLibrary::rememberCatalogueRows(std::vector<my_faces::CatalogueRow> rows) {
    rememberCatalogueRows([rows = std::move(rows)] { return rows; });
}

void FaceLibrary::rememberCatalogueRows(std::function<std::vector<my_faces::CatalogueRow>()> make) {
    runWrite([make = std::move(make)](
                 my_faces::Store& store) { return store.rememberCatalogueRows(make()); },
             Operation::rememberRows);
}

void FaceLibrary::markUsed(std::int64_t id, my_faces::Moment when) {
    // A failed mark is reported as a failed recording.
    runWrite([id, when](my_faces::Store& store) { return store.markUsed(id, when); },
             Operation::recordFace);
}

void FaceLibrary::setFavourite(std::int64_t id, bool favourite) {
    runWrite([id, favourite](my_faces::Store& store) { return store.setFavourite(id, favourite); },
             favourite ? Operation::favourite : Operation::unfavourite);
}

void FaceLibrary::remove(std::int64_t id) {
    runWrite([id](my_faces::Store& store) { return store.remove(id); }, Operation::removeFace);
}

void FaceLibrary::clear() {
    runWrite([](my_faces::Store& store) { return store.clear(); }, Operation::clearFaces);
}

void FaceLibrary::runWrite(Write write, Operation what) {
    auto writing = [this, shelf = shelf_, mailbox = mailbox_, write = std::move(write),
                    what](const std::stop_token& /*shutDown*/) {
        my_faces::Status status;
        {
            const std::lock_guard lock(shelf->mutex);
            // With no store (not yet open, or opening failed), the write is refused with a
            // database fault; writeDone still emits `changed`.
            status = shelf->store
                         ? write(*shelf->store)
                         : my_faces::Status{my_faces::Fault::database, "表情记录还没有打开"};
        }
        // `this` is used only in what the mailbox delivers, which never outlives it.
        mailbox->post([this, status, what] { writeDone(status, what); });
    };
    // A write is never dropped: here when no worker can be had.
    if (!tasks_.start(writing)) {
        writing(std::stop_token());
    }
}

void FaceLibrary::writeDone(const my_faces::Status& status, Operation what) {
    if (!status.ok()) {
        emit failed({what, reasonOf(status)});
    }
    // A failed write may still have changed something (a face evicted, a file gone).
    emit changed();
}

void FaceLibrary::readThumbnails(std::vector<std::filesystem::path> files, QSize size) {
    auto reading = [this, mailbox = mailbox_, files = std::move(files),
                    size](const std::stop_token& shutDown) {
        std::vector<ReadThumbnail> read;
        read.reserve(files.size());
        for (const std::filesystem::path& file : files) {
            // On shutdown nothing is posted, not even the files already read.
            if (shutDown.stop_requested()) {
                return;
            }
            read.push_back({file, readThumbnail(file, size)});
        }
        // One signal carries the whole batch, in the order of `files`.
        mailbox->post([this, read = std::move(read)] { emit thumbnailsRead(read); });
    };
    if (!tasks_.start(reading)) {
        reading(std::stop_token());
    }
}

}  // namespace moxilo::app
