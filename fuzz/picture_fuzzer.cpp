// Picture decoding as the preview does it: the downloaded bytes decoded within the
// allocation limit, only when they begin as a decoded format, then drawn scaled into
// a face-sized box.

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.h"
#include "moxilo/pictures/picture_decode.h"

namespace {

using moxilo::fuzz::require;

constexpr qsizetype kLimitBytes = qsizetype{moxilo::pictures::kPictureAllocationLimitMiB} << 20;

void drawInBox(const QImage& picture) {
    QImage box(280, 220, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box.rect(), picture);
}

}  // namespace

// The bound the program sets at its start, before any thread.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    moxilo::pictures::limitPictureMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const char*>(data), size);
    const QImage picture = moxilo::pictures::decodePicture(bytes);
    if (!picture.isNull()) {
        require(moxilo::pictures::pictureFormatOf(bytes).has_value(),
                "only JPEG, PNG, GIF, BMP and WebP decode");
        require(picture.sizeInBytes() <= kLimitBytes, "a picture stays within the limit");
        drawInBox(picture);
    }
    return 0;
}
