/*
 * Implements the clipboard offer: the picture is set as Qt image data, with an optional GIF and
 * its file URL. The image/bmp and image/png bytes are made on the first request and kept in
 * mutable members.
 */
#include "picture_offer.h"

#include <QUrl>

#include <utility>

#include "moxilo/export/picture_copy.h"
#include "moxilo/export/png_bytes.h"

namespace moxilo::exporting {

PictureOffer::PictureOffer(QImage picture) : picture_(std::move(picture)) {
    setImageData(picture_);
}

PictureOffer::PictureOffer(QImage picture, QByteArray gif, const QString& gifFile)
    : PictureOffer(std::move(picture)) {
    // Set after delegating, so the one-argument form never has a GIF; an empty gif_ means
    // image/gif is neither listed nor served.
    gif_ = std::move(gif);
    if (!gifFile.isEmpty()) {
        setUrls({QUrl::fromLocalFile(gifFile)});
    }
}

void PictureOffer::withdrawFile() {
    removeFormat(QStringLiteral("text/uri-list"));
}

QStringList PictureOffer::formats() const {
    QStringList offered = QMimeData::formats() << QString::fromLatin1(kBmpMimeType);
    if (!gif_.isEmpty()) {
        offered.prepend(QString::fromLatin1(kGifMimeType));
    }
    return offered;
}

QVariant PictureOffer::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == QLatin1StringView(kBmpMimeType)) {
        // An empty kept value means not made yet, so if encoding gives nothing it is tried again
        // on the next request.
        if (bmp_.isEmpty()) {
            bmp_ = snapshotBmp(picture_);
        }
        return bmp_;
    }
    if (mimeType == QLatin1StringView(kGifMimeType) && !gif_.isEmpty()) {
        return gif_;
    }
    if (mimeType == QLatin1StringView(kPngMimeType)) {
        if (png_.isEmpty()) {
            // As the platform would encode the picture for image/png itself.
            png_ = pngBytes(picture_);
        }
        return png_;
    }
    return QMimeData::retrieveData(mimeType, type);
}

}  // namespace moxilo::exporting
