#include "my_faces/face_drag_data.h"

#include <QFile>
#include <QImage>
#include <QUrl>

#include <string>

#include "moxilo/export/outgoing_folder.h"
#include "moxilo/export/picture_file.h"
#include "my_faces/face_words.h"

namespace moxilo::app {
namespace {

// Larger finished pictures than the program makes are not read.
constexpr qint64 kMaxFinishedBytes = qint64{64} << 20;

}  // namespace

QByteArray finishedBytes(const my_faces::Face& face) {
    QFile file(face.finished);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFinishedBytes) {
        return {};
    }
    return file.readAll();
}

std::unique_ptr<exporting::PictureDragData> faceDragData(const my_faces::Face& face,
                                                         const QString& folder) {
    const QByteArray bytes = finishedBytes(face);
    if (bytes.isEmpty()) {
        return nullptr;
    }
    const std::u16string stem =
        exporting::pictureFileStem(QString::fromStdString(faceWords(face)).toStdU16String());
    if (face.moving) {
        // Receivers that take no GIF get its first frame as the main window's drag gives it.
        std::unique_ptr<exporting::PictureDragData> offered =
            exporting::pictureDragData(QImage::fromData(bytes, "GIF"), folder, stem);
        if (!offered) {
            offered = std::make_unique<exporting::PictureDragData>();
        }
        offered->setGif(bytes, exporting::writeOutgoingFile(folder, stem, "gif", bytes));
        return offered;
    }
    // The kept bytes as they are, not the picture encoded again.
    auto offered = std::make_unique<exporting::PictureDragData>();
    offered->setData(QString::fromLatin1(exporting::kPngMimeType), bytes);
    const QString file = exporting::writeOutgoingFile(folder, stem, "png", bytes);
    if (!file.isEmpty()) {
        offered->setUrls({QUrl::fromLocalFile(file)});
    }
    return offered;
}

}  // namespace moxilo::app
