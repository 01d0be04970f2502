/*
 * Encodes into an in-memory buffer with QImage::save; a failed save returns nothing, never partial
 * bytes.
 */
#include "moxilo/export/png_bytes.h"

#include <QBuffer>

namespace moxilo::exporting {

QByteArray pngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

}  // namespace moxilo::exporting
