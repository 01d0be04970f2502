#pragma once
// The user's library of faces as the interface sees it: the one owner of the
// store. Its calls block on the disk, so each runs on a worker, one at a time,
// and what comes of it is handed back to the interface thread as a signal.
// Searches are latest-wins: a search overtaken by a newer one is never
// delivered.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moxilo/app/background_tasks.h"
#include "moxilo/my_faces/store.h"
#include "tasks/interface_mailbox.h"
#include "tasks/latest_only.h"
#include "window/failure.h"

namespace moxilo::app {

// A finished face as it leaves the program, its bytes owned, for recording on a worker.
struct FaceToKeep {
    QByteArray finished;  // PNG, or GIF for a moving face
    QByteArray thumbnail;
    QByteArray source;
    my_faces::Captions captions;
    my_faces::Origin origin;
    my_faces::Moment when;
};

// A thumbnail file as read for showing: null when the file cannot be read.
struct ReadThumbnail {
    std::filesystem::path file;
    QImage picture;
};

class FaceLibrary : public QObject {
    Q_OBJECT
public:
    // Created on the interface thread; `tasks` outlives it.
    explicit FaceLibrary(BackgroundTasks& tasks, QObject* parent = nullptr);
    ~FaceLibrary() override;
    FaceLibrary(const FaceLibrary&) = delete;
    FaceLibrary& operator=(const FaceLibrary&) = delete;

    // Opens (or makes) the library in `folder` on a worker; `changed` follows
    // when it is open. Until then searches find nothing and writes are refused.
    void open(std::filesystem::path folder, my_faces::Bounds bounds = {});
    [[nodiscard]] bool isOpen() const { return open_; }

    // `found` follows, unless a newer search overtakes this one. One searcher
    // (the "我的表情" window): the searches of two would overtake each other.
    void search(my_faces::Query query);

    // Each write is followed by `changed`, after `failed` when it failed (a
    // failed write may still have dropped something).
    void record(FaceToKeep face);
    // The same with the face made on the worker first (its pictures encoded
    // there), so the interface thread only hands over what it has.
    void record(std::function<FaceToKeep()> make);
    void rememberCatalogueRows(std::vector<my_faces::CatalogueRow> rows);
    void rememberCatalogueRows(std::function<std::vector<my_faces::CatalogueRow>()> make);
    void markUsed(std::int64_t id, my_faces::Moment when);
    void setFavourite(std::int64_t id, bool favourite);
    void remove(std::int64_t id);
    void clear();

    // Reads the files on a worker, each scaled to fit `size`, so a disk that is slow to
    // answer never holds the window up; `thumbnailsRead` follows with all of them.
    void readThumbnails(std::vector<std::filesystem::path> files, QSize size);

signals:
    void found(const my_faces::Found& found);
    // What a search finds may differ now: the library was opened or written.
    void changed();
    // For the status line: a write or search that failed, or a damaged
    // library moved aside when opening.
    void failed(const moxilo::app::Failure& failure);
    void thumbnailsRead(const std::vector<moxilo::app::ReadThumbnail>& read);

private:
    struct Shelf;
    struct OpenOutcome {
        my_faces::Status status;
        std::filesystem::path movedAside;
        std::string movedAsideBecause;
    };
    using Write = std::function<my_faces::Status(my_faces::Store&)>;

    // Runs `write` on a worker; `failed` as `what` when it fails.
    void runWrite(Write write, Operation what);
    void writeDone(const my_faces::Status& status, Operation what);
    void openDone(const OpenOutcome& outcome);

    BackgroundTasks& tasks_;
    std::shared_ptr<Shelf> shelf_;  // shared with the workers, which may outlive this
    SharedMailbox mailbox_;
    LatestOnly<my_faces::Found> searches_;
    bool open_ = false;
};

}  // namespace moxilo::app
