#pragma once
// Pictures as the bytes of a file format, as a site, a file or the clipboard carries them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace moxilo::test_pictures {

// The picture as Qt writes `format` ("PNG", "JPEG", "BMP", ...); empty when Qt cannot.
inline QByteArray encodedPicture(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

}  // namespace moxilo::test_pictures
