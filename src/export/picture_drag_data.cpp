/*
 * Builds the data a drag of a picture carries: its PNG bytes as image/png and, when they could be
 * written into the folder, that PNG as a file URL. setGif can add a GIF afterwards, and formats
 * then lists image/gif first.
 */
#include "moxilo/export/picture_drag_data.h"

#include <QUrl>

#include "moxilo/export/outgoing_folder.h"
#include "moxilo/export/png_bytes.h"

namespace moxilo::exporting {

// A non-empty gifFile replaces the PNG file's URL, so the drag offers one file; the flag is set
// even for empty GIF bytes.
void PictureDragData::setGif(const QByteArray& gif, const QString& gifFile) {
    gifAnnounced_ = true;
    setData(QString::fromLatin1(kGifMimeType), gif);
    if (!gifFile.isEmpty()) {
        setUrls({QUrl::fromLocalFile(gifFile)});
    }
}

QStringList PictureDragData::formats() const {
    QStringList offered = QMimeData::formats();
    if (gifAnnounced_) {
        const QString gif = QString::fromLatin1(kGifMimeType);
        offered.removeOne(gif);
        offered.prepend(gif);
    }
    return offered;
}

std::unique_ptr<PictureDragData> pictureDragData(const QImage& picture, const QString& folder,
                                                 std::u16string_view stem) {
    if (picture.isNull()) {
        return nullptr;
    }
    const QByteArray png = pngBytes(picture);
    if (png.isEmpty()) {
        return nullptr;
    }
    auto offered = std::make_unique<PictureDragData>();
    offered->setData(QString::fromLatin1(kPngMimeType), png);
    // An empty folder or a failed write gives no file, but the drag still carries the PNG bytes.
    const QString file = writeOutgoingFile(folder, stem, "png", png);
    if (!file.isEmpty()) {
        offered->setUrls({QUrl::fromLocalFile(file)});
    }
    return offered;
}

}  // namespace moxilo::exporting
