/*
 * Builds WebP bytes for tests in two ways: encodedWebp and encodedAnimation hand Qt images to
 * libwebp's still and animation encoders, while the other functions write the RIFF container by
 * hand. The hand-made path starts with placedAnimation. It calls animationHeader for the VP8X and
 * ANIM chunks and anmfChunk for each frame, whose pixel data vp8lChunk cuts from a lossless
 * encodedWebp. riffWebp then wraps the lot. Every chunk passes through webpChunk and every
 * multi-byte field through appendLittleEndian, so sizes and padding are written in one place.
 */
#include "webp_bytes.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace moxilo::animation::testing {
namespace {

QImage asArgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Writes the lowest byte first and drops bits above `width` bytes: 0x123456 at width 3 gives 56 34
// 12, while 0x01000000 at width 3 gives three zero bytes.
void appendLittleEndian(QByteArray& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Fills a libwebp picture with `image`'s ARGB pixels.
bool importPicture(const QImage& image, WebPPicture& picture) {
    const QImage argb = asArgb32(image);
    // Size and use_argb must be set before the import, which allocates the picture's ARGB buffer;
    // the caller frees it with WebPPictureFree.
    picture.use_argb = 1;
    picture.width = argb.width();
    picture.height = argb.height();
    return WebPPictureImportBGRA(&picture, argb.constBits(),
                                 static_cast<int>(argb.bytesPerLine())) != 0;
}

}  // namespace

QByteArray encodedWebp(const QImage& image, bool lossless) {
    const QImage argb = asArgb32(image);
    std::uint8_t* output = nullptr;
    const int stride = static_cast<int>(argb.bytesPerLine());
    const std::size_t size =
        lossless
            ? WebPEncodeLosslessBGRA(argb.constBits(), argb.width(), argb.height(), stride, &output)
            : WebPEncodeBGRA(argb.constBits(), argb.width(), argb.height(), stride, 75, &output);
    QByteArray bytes(reinterpret_cast<const char*>(output), static_cast<qsizetype>(size));
    WebPFree(output);
    return bytes;
}

QByteArray encodedAnimation(const std::vector<EncodedFrame>& frames, int plays, bool lossless) {
    // frames must not be empty, because the first frame's size becomes the canvas.
    const QSize size = frames.front().image.size();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    options.anim_params.loop_count = plays;
    const std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options), WebPAnimEncoderDelete);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = lossless ? 1 : 0;
    int timestamp = 0;
    for (const EncodedFrame& frame : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        importPicture(frame.image, picture);
        WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += frame.durationMs;
    }
    // A null picture closes the input at the total of all durations, which gives the last frame
    // its length: durations 40, 70, 100, 130 start at 0, 40, 110, 210 and end at 340.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder.get(), &data);
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), static_cast<qsizetype>(data.size));
    WebPDataClear(&data);
    return bytes;
}

QByteArray webpChunk(std::string_view name, const QByteArray& payload) {
    // The size field holds the unpadded payload length: a 5-byte payload gives a 14-byte chunk
    // whose size reads 5.
    QByteArray chunk(name.data(), static_cast<qsizetype>(name.size()));
    appendLittleEndian(chunk, static_cast<std::uint32_t>(payload.size()), 4);
    chunk += payload;
    if (payload.size() % 2 != 0) {
        chunk.append('\0');
    }
    return chunk;
}

QByteArray vp8lChunk(const QImage& image) {
    return encodedWebp(image).mid(12);  // past "RIFF", the size and "WEBP"
}

QByteArray anmfChunk(const PlacedFrame& frame, const QByteArray& bitstream) {
    QByteArray payload;
    // The place is stored halved, so an odd coordinate loses its low bit: x 3 is written as 1 and
    // read back as 2.
    appendLittleEndian(payload, static_cast<std::uint32_t>(frame.place.x() / 2), 3);
    appendLittleEndian(payload, static_cast<std::uint32_t>(frame.place.y() / 2), 3);
    appendLittleEndian(payload, static_cast<std::uint32_t>(frame.image.width() - 1), 3);
    appendLittleEndian(payload, static_cast<std::uint32_t>(frame.image.height() - 1), 3);
    appendLittleEndian(payload, static_cast<std::uint32_t>(frame.durationMs), 3);
    payload.append(static_cast<char>((frame.blend ? 0 : 2) | (frame.disposeToBackground ? 1 : 0)));
    // A given bitstream is written as it is, so its own header may disagree with the width and
    // height written above.
    payload += bitstream.isEmpty() ? vp8lChunk(frame.image) : bitstream;
    return webpChunk("ANMF", payload);
}

QByteArray riffWebp(const QByteArray& chunks) {
    QByteArray bytes("RIFF");
    // The size also counts the four bytes of "WEBP": 100 bytes of chunks give 104.
    appendLittleEndian(bytes, static_cast<std::uint32_t>(chunks.size() + 4), 4);
    return bytes + "WEBP" + chunks;
}

QByteArray animationHeader(QSize canvas, int plays) {
    QByteArray vp8x;
    vp8x.append(static_cast<char>(0x10 | 0x02));  // alpha, animation
    appendLittleEndian(vp8x, 0, 3);
    appendLittleEndian(vp8x, static_cast<std::uint32_t>(canvas.width() - 1), 3);
    appendLittleEndian(vp8x, static_cast<std::uint32_t>(canvas.height() - 1), 3);
    QByteArray anim;
    appendLittleEndian(anim, 0, 4);  // background: transparent
    appendLittleEndian(anim, static_cast<std::uint32_t>(plays), 2);
    return webpChunk("VP8X", vp8x) + webpChunk("ANIM", anim);
}

QByteArray placedAnimation(QSize canvas, int plays, const std::vector<PlacedFrame>& frames) {
    QByteArray chunks = animationHeader(canvas, plays);
    for (const PlacedFrame& frame : frames) {
        chunks += anmfChunk(frame);
    }
    return riffWebp(chunks);
}

QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray movingWebp(const std::vector<int>& delaysMs, int plays,
                      const std::vector<QRgb>& colours) {
    std::vector<PlacedFrame> frames;
    for (std::size_t i = 0; i < delaysMs.size(); ++i) {
        // Colours are used in turn: three delays over two colours give colours 0, 1, 0.
        frames.push_back(
            {.image = filled(QSize(4, 4), colours[i % colours.size()]), .durationMs = delaysMs[i]});
    }
    return placedAnimation(QSize(4, 4), plays, frames);
}

}  // namespace moxilo::animation::testing
