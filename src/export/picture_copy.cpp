#include "moxilo/export/picture_copy.h"

#include <QClipboard>
#include <QPixmap>
#include <QWidget>

#include <optional>
#include <span>

#include "logical_size.h"
#include "moxilo/export/bmp.h"
#include "picture_offer.h"

namespace moxilo::exporting {
namespace {

// The rows of an image in Format_RGB32, read in place.
PixelRows rowsOf(const QImage& rgb32) {
    const auto stride = static_cast<std::size_t>(rgb32.bytesPerLine()) / sizeof(std::uint32_t);
    const auto* first = reinterpret_cast<const std::uint32_t*>(rgb32.constBits());
    const std::size_t count = stride * static_cast<std::size_t>(rgb32.height());
    return {{first, count}, rgb32.width(), rgb32.height(), stride};
}

}  // namespace

QImage atLogicalSize(QImage drawn, QSize size) {
    if (drawn.isNull()) {
        return {};
    }
    if (drawn.size() != size) {
        drawn = drawn.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    drawn.setDevicePixelRatio(1.0);
    return drawn.convertToFormat(QImage::Format_RGB32);
}

QImage snapshot(QWidget& window, const QRect& region, QSize size) {
    if (region.isEmpty() || size.isEmpty()) {
        return {};
    }
    return atLogicalSize(window.grab(region).toImage(), size);
}

std::vector<std::uint8_t> snapshotBytes(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // The same image back when it is RGB32 already, as a snapshot is.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    return encodeBmp24(rowsOf(pixels));
}

QByteArray snapshotBmp(const QImage& image) {
    // None for a null image, whose size is 0 x 0.
    const std::optional<std::size_t> size = bmpFileSize(image.width(), image.height());
    if (!size) {
        return {};
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bmp(static_cast<qsizetype>(*size), Qt::Uninitialized);
    writeBmp24(rowsOf(pixels), std::span(reinterpret_cast<std::uint8_t*>(bmp.data()), *size));
    return bmp;
}

bool copyToClipboard(const QImage& picture, QClipboard& clipboard) {
    return copyToClipboard(picture, QByteArray(), QString(), clipboard);
}

bool copyToClipboard(const QImage& picture, const QByteArray& gif, const QString& gifFile,
                     QClipboard& clipboard) {
    if (!bmpFileSize(picture.width(), picture.height())) {
        return false;  // keep the clipboard's previous content
    }
    // The clipboard takes it over.
    clipboard.setMimeData(new PictureOffer(picture, gif, gifFile));
    return true;
}

void withdrawOfferedFile(QClipboard& clipboard) {
    // The clipboard hands back the offer it owns read-only, though it is ours
    // to change; it lists and serves the formats afresh on each request.
    if (const auto* offer = dynamic_cast<const PictureOffer*>(clipboard.mimeData())) {
        const_cast<PictureOffer*>(offer)->withdrawFile();
    }
}

}  // namespace moxilo::exporting
