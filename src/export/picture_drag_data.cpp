#include "moxilo/export/picture_drag_data.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace moxilo::exporting {

std::unique_ptr<QMimeData> pictureDragData(const QImage& picture, const QString& folder,
                                           std::u16string_view stem) {
    if (picture.isNull()) {
        return nullptr;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return nullptr;
    }
    auto offered = std::make_unique<QMimeData>();
    offered->setData(QString::fromLatin1(kPngMimeType), png);
    if (folder.isEmpty()) {
        return offered;  // QDir would take an empty path for the working folder
    }
    const QString path = QDir(folder).filePath(QString::fromStdU16String(std::u16string(stem)) +
                                               QStringLiteral(".png"));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit()) {
        offered->setUrls({QUrl::fromLocalFile(path)});
    }
    return offered;
}

}  // namespace moxilo::exporting
