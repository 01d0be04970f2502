/*
 * The faces a search found are listed, with their thumbnails fetched on demand. A paint asks data
 * for a decoration, and thumbnail checks three caches in turn: composed pixmaps by file and mark,
 * raw pixmaps by file, and files known to be unreadable. A file not yet read is added to wanted_,
 * and a zero-delay timer sends the whole batch to the library, moving it to reading_. takeRead
 * fills the caches and marks every row's decoration changed, so the next paint composes the real
 * thumbnail. A drag hands out the face's drag data, using the next outgoing folder.
 */
#include "my_faces/face_list_model.h"

#include <QPainter>
#include <QTimer>

#include <filesystem>
#include <system_error>
#include <utility>

#include "my_faces/face_drag_data.h"
#include "my_faces/face_library.h"
#include "my_faces/face_words.h"

namespace moxilo::app {
namespace {

// Bounds the thumbnails kept in memory; past it they are read again when shown.
constexpr qsizetype kMaxKeptThumbnails = 2000;

// The error_code overload gives false on failure instead of throwing.
bool fileExists(const std::filesystem::path& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed);
}

// Paths and set keys are the same UTF-16 text, so a file always maps to one key.
QString keyOf(const std::filesystem::path& file) {
    return QString::fromStdU16String(file.u16string());
}

// An empty box while the file is read; with "图片缺失" in it when it cannot be.
void drawPlaceholder(QPainter& painter, QSize size, bool missing) {
    const QRect box(QPoint(0, 0), size);
    // The fill leaves a 1-pixel margin, and the frame of a missing picture sits just inside the
    // box.
    painter.fillRect(box.adjusted(1, 1, -1, -1), QColor(0xe8, 0xe8, 0xe8));
    if (missing) {
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(box.adjusted(1, 1, -2, -2));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("图片缺失"));
    }
}

void drawFavouriteMark(QPainter& painter, QSize size) {
    QFont font = painter.font();
    // A fifth of the height, at least 12 px: a 96-pixel box gets a 19 px star.
    font.setPixelSize(std::max(12, size.height() / 5));
    painter.setFont(font);
    const QRect corner(QPoint(0, 0), size);
    painter.setPen(QColor(0x60, 0x40, 0x00));
    // A dark star 1 px down and right, under the gold one, serves as its shadow.
    painter.drawText(corner.translated(1, 1), Qt::AlignTop | Qt::AlignRight, QStringLiteral("★"));
    painter.setPen(QColor(0xff, 0xc0, 0x00));
    painter.drawText(corner, Qt::AlignTop | Qt::AlignRight, QStringLiteral("★"));
}

}  // namespace

FaceListModel::FaceListModel(QSize thumbnailSize, FaceLibrary& library, QObject* parent)
    : QAbstractListModel(parent), library_(library), thumbnailSize_(thumbnailSize) {
    connect(&library_, &FaceLibrary::thumbnailsRead, this, &FaceListModel::takeRead);
}

void FaceListModel::setFaces(std::vector<my_faces::Face> faces) {
    // The thumbnail caches stay; only the faces and the unreadable set change.
    beginResetModel();
    faces_ = std::move(faces);
    // A file that was missing may have come back.
    unreadable_.clear();
    endResetModel();
}

std::optional<int> FaceListModel::rowOf(std::int64_t id) const {
    // A linear scan; the first row with the id wins.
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
    // Rows past the end give nothing instead of indexing out of range.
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
    // Only real items can be dragged, not the empty space around them.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList FaceListModel::mimeTypes() const {
    return {QString::fromLatin1(exporting::kGifMimeType),
            QString::fromLatin1(exporting::kPngMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* FaceListModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index is used, so a drag of several items carries the first face.
    if (indexes.isEmpty() || !indexes.front().isValid() || indexes.front().row() >= rowCount()) {
        return nullptr;
    }
    // The drag takes the data, as a view's drag does with what its model gives.
    return faceDragData(faces_[static_cast<std::size_t>(indexes.front().row())], outgoing_.next())
        .release();
}

QPixmap FaceListModel::thumbnail(const my_faces::Face& face) const {
    const QString file = keyOf(face.thumbnail);
    // A favourite and a plain version of the same file are cached apart, e.g. under "a.png" and
    // "a.png" plus the star.
    const QString key = file + (face.favourite ? QStringLiteral("\n★") : QString());
    if (const auto kept = thumbnails_.constFind(key); kept != thumbnails_.constEnd()) {
        return *kept;
    }
    const auto read = read_.constFind(file);
    const bool missing = unreadable_.contains(file);
    // A file is asked for only if it is not read, not known to be unreadable, and not already on
    // its way; the set merges repeats.
    if (read == read_.constEnd() && !missing && !reading_.contains(file)) {
        // Only the first file wanted since the last batch schedules the timer.
        if (wanted_.isEmpty()) {
            // After the paint that asks, so one paint's thumbnails go in one request.
            QTimer::singleShot(0, this, [this] { readWanted(); });
        }
        wanted_.insert(file);
    }
    QPixmap drawn(thumbnailSize_);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        if (read == read_.constEnd()) {
            drawPlaceholder(painter, thumbnailSize_, missing);
        } else {
            // A 96x48 pixmap in a 96x96 box is drawn at (0, 24).
            const QPoint centred((thumbnailSize_.width() - read->width()) / 2,
                                 (thumbnailSize_.height() - read->height()) / 2);
            painter.drawPixmap(centred, *read);
        }
        if (face.favourite) {
            drawFavouriteMark(painter, thumbnailSize_);
        }
    }
    // Placeholders are not cached, so the paint after the read shows the real picture.
    if (read == read_.constEnd()) {
        return drawn;  // the file may still come
    }
    // At the limit the whole cache is emptied at once and refilled as rows are painted.
    if (thumbnails_.size() >= kMaxKeptThumbnails) {
        thumbnails_.clear();
    }
    thumbnails_.insert(key, drawn);
    return drawn;
}

// Const because it is reached from data through thumbnail; it only touches mutable members.
void FaceListModel::readWanted() const {
    std::vector<std::filesystem::path> files;
    files.reserve(static_cast<std::size_t>(wanted_.size()));
    for (const QString& file : std::as_const(wanted_)) {
        files.emplace_back(file.toStdU16String());
        reading_.insert(file);
    }
    wanted_.clear();
    if (!files.empty()) {
        library_.readThumbnails(std::move(files), thumbnailSize_);
    }
}

void FaceListModel::takeRead(const std::vector<ReadThumbnail>& read) {
    bool anyNew = false;
    for (const ReadThumbnail& thumbnail : read) {
        const QString file = keyOf(thumbnail.file);
        // Read for another window's list, or for a search since replaced: kept all the same.
        reading_.remove(file);
        if (thumbnail.picture.isNull()) {
            // Stays unreadable until setFaces, so its placeholder shows the missing mark.
            unreadable_.insert(file);
        } else {
            // Both caches are emptied together, and composed thumbnails are remade from read_ as
            // they are painted.
            if (read_.size() >= kMaxKeptThumbnails) {
                read_.clear();
                thumbnails_.clear();
            }
            read_.insert(file, QPixmap::fromImage(thumbnail.picture));
        }
        // Unreadable files count too, so their placeholders are redrawn with the missing text.
        anyNew = true;
    }
    if (anyNew && !faces_.empty()) {
        // Every row is refreshed, since no file-to-row map is kept.
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
    }
}

}  // namespace moxilo::app
