/*
 * Recognises a picture's format from its leading bytes and decodes it into a QImage. JPEG, PNG,
 * GIF and BMP go to a QImageReader that is pinned to the recognised format and has auto-detection
 * off. WebP goes to decodeWebp, which gets the same MiB limit converted to bytes.
 * limitPictureMemory sets that limit on Qt's readers for the whole process. Bytes in no recognised
 * format give a null image without reaching any decoder.
 */
#include "moxilo/pictures/picture_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "webp_decode.h"

namespace moxilo::pictures {
namespace {

using namespace std::string_view_literals;

// False when the span is shorter than the signature, so a truncated header matches nothing.
bool startsWith(std::span<const char> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::ranges::equal(bytes.first(magic.size()), magic);
}

// "BM", then at offset 14 the size of a Windows or OS/2 bitmap header that Qt reads.
bool isBmp(std::span<const char> bytes) {
    constexpr std::size_t kInfoHeaderSize = 14;
    // The 4-byte field at offset 14 needs at least 18 bytes.
    if (!startsWith(bytes, "BM"sv) || bytes.size() < kInfoHeaderSize + 4) {
        return false;
    }
    std::uint32_t headerSize = 0;
    // The field is assembled little-endian: bytes 28 00 00 00 give 0x28, which is 40.
    for (std::size_t i = 0; i < 4; ++i) {
        headerSize |= std::uint32_t{static_cast<unsigned char>(bytes[kInfoHeaderSize + i])}
                      << (8 * i);
    }
    constexpr std::array<std::uint32_t, 7> kHeaderSizes{12, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(kHeaderSizes, headerSize) != kHeaderSizes.end();
}

// decodePicture returns before calling this for WebP, so the empty name is never handed to Qt.
const char* qtFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::jpeg:
            return "jpeg";
        case PictureFormat::png:
            return "png";
        case PictureFormat::gif:
            return "gif";
        case PictureFormat::bmp:
            return "bmp";
        case PictureFormat::webp:
            break;  // decoded by libwebp, not by Qt
    }
    return "";
}

}  // namespace

std::optional<PictureFormat> pictureFormatOf(std::span<const char> bytes) {
    // The checks run in this order and the first signature that matches decides the format.
    if (startsWith(bytes, "\xFF\xD8\xFF"sv)) {
        return PictureFormat::jpeg;
    }
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) {
        return PictureFormat::png;
    }
    if (startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv)) {
        return PictureFormat::gif;
    }
    if (isBmp(bytes)) {
        return PictureFormat::bmp;
    }
    // "RIFF", the size of what follows, "WEBP".
    if (startsWith(bytes, "RIFF"sv) &&
        startsWith(bytes.subspan(std::min<std::size_t>(8, bytes.size())), "WEBP"sv)) {
        // min(8, size) keeps subspan in range when the span has fewer than 8 bytes, and startsWith
        // then fails on the short remainder.
        return PictureFormat::webp;
    }
    return std::nullopt;
}

void limitPictureMemory() {
    QImageReader::setAllocationLimit(kPictureAllocationLimitMiB);
}

QImage decodePicture(std::span<const char> bytes) {
    const std::optional<PictureFormat> format = pictureFormatOf(bytes);
    if (!format) {
        return {};
    }
    if (*format == PictureFormat::webp) {
        // Shifting by 20 turns MiB into bytes: 1 MiB becomes 1048576 bytes.
        return decodeWebp(bytes, qsizetype{kPictureAllocationLimitMiB} << 20);
    }
    // fromRawData does not copy, so the reader reads the caller's span directly; it stays valid
    // for the whole call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only the recognised format's decoder: no other plugin is asked about the bytes.
    QImageReader reader(&buffer, qtFormatName(*format));
    reader.setAutoDetectImageFormat(false);
    QImage picture;
    // A failed read gives the same null image as an unrecognised format.
    if (!reader.read(&picture)) {
        return {};
    }
    return picture;
}

}  // namespace moxilo::pictures
