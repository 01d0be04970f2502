#include "picture_offer.h"

#include <QBuffer>

#include <utility>

#include "moxilo/export/picture_copy.h"

namespace moxilo::exporting {

PictureOffer::PictureOffer(QImage picture) : picture_(std::move(picture)) {
    setImageData(picture_);
}

QStringList PictureOffer::formats() const {
    return QMimeData::formats() << QString::fromLatin1(kBmpMimeType);
}

QVariant PictureOffer::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == QLatin1StringView(kBmpMimeType)) {
        if (bmp_.isEmpty()) {
            bmp_ = snapshotBmp(picture_);
        }
        return bmp_;
    }
    if (mimeType == QLatin1StringView(kPngMimeType)) {
        if (png_.isEmpty()) {
            // As the platform would encode the picture for image/png itself.
            QBuffer buffer(&png_);
            buffer.open(QIODevice::WriteOnly);
            if (!picture_.save(&buffer, "PNG")) {
                png_.clear();
            }
        }
        return png_;
    }
    return QMimeData::retrieveData(mimeType, type);
}

}  // namespace moxilo::exporting
