#include "my_faces/face_list_model.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <filesystem>
#include <system_error>
#include <utility>

#include "my_faces/face_drag_data.h"
#include "my_faces/face_words.h"

namespace moxilo::app {
namespace {

// Bounds the thumbnails kept in memory; past it they are read again when shown.
constexpr qsizetype kMaxKeptThumbnails = 2000;

bool fileExists(const std::filesystem::path& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed);
}

// The thumbnail file scaled into `size`, or a null image when it cannot be read.
QImage readThumbnail(const std::filesystem::path& path, QSize size) {
    QImageReader reader(QString::fromStdU16String(path.u16string()));
    const QImage read = reader.read();
    if (read.isNull()) {
        return {};
    }
    return read.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void drawPlaceholder(QPainter& painter, QSize size) {
    const QRect box(QPoint(0, 0), size);
    painter.fillRect(box.adjusted(1, 1, -1, -1), QColor(0xe8, 0xe8, 0xe8));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(box.adjusted(1, 1, -2, -2));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("图片缺失"));
}

void drawFavouriteMark(QPainter& painter, QSize size) {
    QFont font = painter.font();
    font.setPixelSize(std::max(12, size.height() / 5));
    painter.setFont(font);
    const QRect corner(QPoint(0, 0), size);
    painter.setPen(QColor(0x60, 0x40, 0x00));
    painter.drawText(corner.translated(1, 1), Qt::AlignTop | Qt::AlignRight, QStringLiteral("★"));
    painter.setPen(QColor(0xff, 0xc0, 0x00));
    painter.drawText(corner, Qt::AlignTop | Qt::AlignRight, QStringLiteral("★"));
}

}  // namespace

FaceListModel::FaceListModel(QSize thumbnailSize, QObject* parent)
    : QAbstractListModel(parent), thumbnailSize_(thumbnailSize) {}

void FaceListModel::setFaces(std::vector<my_faces::Face> faces) {
    beginResetModel();
    faces_ = std::move(faces);
    endResetModel();
}

std::optional<int> FaceListModel::rowOf(std::int64_t id) const {
    for (std::size_t row = 0; row < faces_.size(); ++row) {
        if (faces_[row].id == id) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

int FaceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(faces_.size());
}

QVariant FaceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const my_faces::Face& face = faces_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(faceWords(face));
        case Qt::ToolTipRole:
            return QString::fromStdString(faceWords(face)) +
                   (fileExists(face.finished) ? QString() : QStringLiteral("（图片已缺失）"));
        case Qt::DecorationRole:
            return thumbnail(face);
        default:
            return {};
    }
}

Qt::ItemFlags FaceListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList FaceListModel::mimeTypes() const {
    return {QString::fromLatin1(exporting::kGifMimeType),
            QString::fromLatin1(exporting::kPngMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* FaceListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.front().isValid() || indexes.front().row() >= rowCount()) {
        return nullptr;
    }
    // The drag takes the data, as a view's drag does with what its model gives.
    return faceDragData(faces_[static_cast<std::size_t>(indexes.front().row())], outgoing_.next())
        .release();
}

QPixmap FaceListModel::thumbnail(const my_faces::Face& face) const {
    const QString key = QString::fromStdU16String(face.thumbnail.u16string()) +
                        (face.favourite ? QStringLiteral("\n★") : QString());
    if (const auto kept = thumbnails_.constFind(key); kept != thumbnails_.constEnd()) {
        return *kept;
    }
    const QImage read = readThumbnail(face.thumbnail, thumbnailSize_);
    QPixmap drawn(thumbnailSize_);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        if (read.isNull()) {
            drawPlaceholder(painter, thumbnailSize_);
        } else {
            const QPoint centred((thumbnailSize_.width() - read.width()) / 2,
                                 (thumbnailSize_.height() - read.height()) / 2);
            painter.drawImage(centred, read);
        }
        if (face.favourite) {
            drawFavouriteMark(painter, thumbnailSize_);
        }
    }
    if (read.isNull()) {
        return drawn;  // the file may come back: read it again next time
    }
    if (thumbnails_.size() >= kMaxKeptThumbnails) {
        thumbnails_.clear();
    }
    thumbnails_.insert(key, drawn);
    return drawn;
}

}  // namespace moxilo::app
