/*
 * Decodes WebP with libwebp straight into a QImage's pixels. decodeWebp checks the header size
 * against the byte limit and allocates a premultiplied ARGB32 image. A still is decoded into that
 * image at the origin. For an animation, the image is filled transparent and firstFrame demuxes
 * frame 1 and decodes it at its offset.
 */
#include "webp_decode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>
#include <memory>

namespace moxilo::pictures {
namespace {

const std::uint8_t* bytesOf(std::span<const char> bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// Decodes `bitstream` (a still, or one frame of an animation) into `image`, its top-left
// pixel at `topLeft`. Premultiplied BGRA is, in memory, Qt's premultiplied ARGB32 on this
// byte order.
bool decodeInto(const std::uint8_t* bitstream, std::size_t size, QImage& image, QPoint topLeft) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) {
        return false;
    }
    // Byte offset of topLeft: rows times stride plus 4 bytes a pixel. For (3, 2) with 400 bytes a
    // line, that is 800 + 12 = 812.
    const qsizetype offset =
        qsizetype{topLeft.y()} * image.bytesPerLine() + qsizetype{topLeft.x()} * 4;
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits() + offset;
    config.output.u.RGBA.stride = static_cast<int>(image.bytesPerLine());
    // libwebp sees only the bytes from the offset to the image's end.
    config.output.u.RGBA.size = static_cast<std::size_t>(image.sizeInBytes() - offset);
    const VP8StatusCode status = WebPDecode(bitstream, size, &config);
    // Called on success and failure alike, after WebPDecode has finished with the buffer.
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

// An animation's first frame, drawn at its place on a transparent canvas.
QImage firstFrame(std::span<const char> bytes, QImage canvas) {
    const WebPData data{bytesOf(bytes), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    // The unique_ptr deletes the demuxer on every return path below.
    const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demuxer(
        WebPDemuxPartial(&data, &state), WebPDemuxDelete);
    if (!demuxer) {
        return {};
    }
    WebPIterator frame{};
    // A partial demux may hold a frame whose data is cut short; complete rejects such a frame.
    const bool found = WebPDemuxGetFrame(demuxer.get(), 1, &frame) != 0 && frame.complete != 0;
    const QRect area(frame.x_offset, frame.y_offset, frame.width, frame.height);
    // A frame reaching past the canvas is refused before decodeInto writes any pixel.
    const bool decoded =
        found && canvas.rect().contains(area) &&
        decodeInto(frame.fragment.bytes, frame.fragment.size, canvas, area.topLeft());
    // The iterator is zero-initialised, so it is released even when no frame was found.
    WebPDemuxReleaseIterator(&frame);
    return decoded ? canvas : QImage();
}

}  // namespace

QImage decodeWebp(std::span<const char> bytes, qsizetype limitBytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytesOf(bytes), bytes.size(), &features) != VP8_STATUS_OK ||
        features.width <= 0 || features.height <= 0 ||
        qint64{features.width} * features.height * 4 > limitBytes) {
        return {};
    }
    QImage picture(features.width, features.height, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation leaves a null image.
    if (picture.isNull()) {
        return {};
    }
    if (features.has_animation != 0) {
        picture.fill(Qt::transparent);
        return firstFrame(bytes, std::move(picture));
    }
    return decodeInto(bytesOf(bytes), bytes.size(), picture, QPoint(0, 0)) ? picture : QImage();
}

}  // namespace moxilo::pictures
