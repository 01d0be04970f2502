#pragma once
// The faces a search found, as the "我的表情" window's thumbnails show them:
// the thumbnail file read when the face is first shown (a placeholder when it
// cannot be read), a star on favourites, the face's words beneath, and the
// face's picture offered when a thumbnail is dragged out.

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "moxilo/export/outgoing_folder.h"
#include "moxilo/my_faces/face.h"

namespace moxilo::app {

class FaceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    FaceListModel(QSize thumbnailSize, QObject* parent);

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

    QSize thumbnailSize_;
    std::vector<my_faces::Face> faces_;
    // Shown thumbnails by file, kept across searches (typing searches again and again).
    mutable QHash<QString, QPixmap> thumbnails_;
    // Where dragged faces go out as files: the drag happens in a const call.
    mutable exporting::OutgoingFolder outgoing_;
};

}  // namespace moxilo::app
