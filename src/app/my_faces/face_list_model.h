#pragma once
// The faces a search found, as the "我的表情" window's thumbnails show them:
// the thumbnail file read by the library when the face is first shown (an
// empty box until it comes, a placeholder when it cannot be read), a star on
// favourites, the face's words beneath, and the face's picture offered when a
// thumbnail is dragged out.

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "moxilo/export/outgoing_folder.h"
#include "moxilo/my_faces/face.h"

namespace moxilo::app {

class FaceLibrary;
struct ReadThumbnail;

class FaceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // `library` reads the thumbnails and outlives the model.
    FaceListModel(QSize thumbnailSize, FaceLibrary& library, QObject* parent);

    // Most recently used first, as the search found them.
    void setFaces(std::vector<my_faces::Face> faces);
    [[nodiscard]] const std::vector<my_faces::Face>& faces() const { return faces_; }
    // The row showing the face with `id`, if one does.
    [[nodiscard]] std::optional<int> rowOf(std::int64_t id) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    [[nodiscard]] QPixmap thumbnail(const my_faces::Face& face) const;
    // Asks the library for the thumbnails wanted since the last time, all at once.
    void readWanted() const;
    void takeRead(const std::vector<ReadThumbnail>& read);

    FaceLibrary& library_;
    QSize thumbnailSize_;
    std::vector<my_faces::Face> faces_;
    // Thumbnails as shown (favourites marked), by file and mark, kept across searches
    // (typing searches again and again); and the files as read, unmarked.
    mutable QHash<QString, QPixmap> thumbnails_;
    QHash<QString, QPixmap> read_;
    // Files asked for by a paint and not yet sent to the library, those being read, and
    // those that could not be read: each is asked for once per search, so a missing file
    // shows its placeholder instead of being read again at every paint.
    mutable QSet<QString> wanted_;
    mutable QSet<QString> reading_;
    QSet<QString> unreadable_;
    // Where dragged faces go out as files: the drag happens in a const call.
    mutable exporting::OutgoingFolder outgoing_;
};

}  // namespace moxilo::app
