/*
 * Hand-builds GIF byte streams for the animation tests. GifBytes appends one block per call to
 * bytes_ and returns itself so calls chain, and the caller must give them in GIF order: screen
 * first, then controls, extensions and images, then the trailer. image() compresses indices with
 * literalLzw, which emits only literal codes and resets often enough that the code width never
 * grows. encodedZeros lets giflib compress a blank frame once and keeps only its image data, which
 * repeatedFrames then copies into every frame. The functions at the end build the particular GIFs
 * the budget and timing tests read.
 */
#include "gif_bytes.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "gif_handles.h"
#include "moxilo/animation/gif_limits.h"

namespace moxilo::animation::testing {
namespace {

constexpr char kExtension = '!';
constexpr char kImageSeparator = ',';

// Sub-blocks of at most 255 bytes, then the empty terminator.
void appendSubBlocks(QByteArray& out, const QByteArray& data) {
    // For example, 600 bytes become blocks of 255, 255 and 90, each after its length byte; empty
    // data gives only the terminator.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, data.size() - at);
        out.append(static_cast<char>(length));
        out.append(data.constData() + at, length);
    }
    out.append('\0');
}

// Rows in GIF interlace pass order: every eighth row from 0, every eighth from 4, every fourth
// from 2, then every second from 1; a height of 5 gives rows 0, 4, 2, 1, 3. `indices` must hold
// width * height entries.
std::vector<std::uint8_t> interlacedOrder(const RawImage& image) {
    std::vector<std::uint8_t> ordered;
    ordered.reserve(image.indices.size());
    constexpr int kPasses[][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses) {
        for (int y = pass[0]; y < image.height; y += pass[1]) {
            const auto row = image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
            ordered.insert(ordered.end(), row, row + image.width);
        }
    }
    return ordered;
}

}  // namespace

// The smallest count with 2 << bits at least `colours`, which is the size field of the GIF flags:
// 0 or 2 colours give 0, 4 give 1, 5 give 2 (eight entries), 256 give 7.
int colourTableBits(std::size_t colours) {
    int bits = 0;
    while ((std::size_t{2} << bits) < colours) {
        ++bits;
    }
    return bits;
}

// Little-endian 16 bits; anything above 65535 loses its high bits.
void GifBytes::word(int value) {
    bytes_.append(static_cast<char>(value & 0xFF));
    bytes_.append(static_cast<char>((value >> 8) & 0xFF));
}

// The table is padded with black entries up to the power-of-two size the flags announce; alpha is
// dropped.
void GifBytes::colourMap(const std::vector<QRgb>& colours) {
    const std::size_t entries = std::size_t{2} << colourTableBits(colours.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const QRgb colour = i < colours.size() ? colours[i] : 0;
        bytes_.append(static_cast<char>(qRed(colour)));
        bytes_.append(static_cast<char>(qGreen(colour)));
        bytes_.append(static_cast<char>(qBlue(colour)));
    }
}

GifBytes& GifBytes::screen(int width, int height, const std::vector<QRgb>& globalColours) {
    bytes_.append("GIF89a");
    word(width);
    word(height);
    // With a table, 0xF0 sets the table flag and the highest colour resolution, and the low bits
    // carry the table size; without one only the resolution is set.
    const int flags = globalColours.empty() ? 0x70 : 0xF0 | colourTableBits(globalColours.size());
    bytes_.append(static_cast<char>(flags));
    bytes_.append('\0');  // background colour
    bytes_.append('\0');  // aspect ratio
    if (!globalColours.empty()) {
        colourMap(globalColours);
    }
    return *this;
}

GifBytes& GifBytes::control(int disposal, int delayHundredths, int transparentIndex) {
    bytes_.append(kExtension);
    bytes_.append('\xF9');
    bytes_.append('\x04');
    // Disposal sits in bits 2 to 4; a negative transparentIndex leaves the transparency flag clear
    // and writes index 0.
    bytes_.append(static_cast<char>((disposal << 2) | (transparentIndex >= 0 ? 1 : 0)));
    word(delayHundredths);
    bytes_.append(static_cast<char>(std::max(transparentIndex, 0)));
    bytes_.append('\0');
    return *this;
}

GifBytes& GifBytes::loop(int count) {
    bytes_.append(kExtension);
    bytes_.append('\xFF');
    bytes_.append('\x0B');
    bytes_.append("NETSCAPE2.0");
    bytes_.append('\x03');
    bytes_.append('\x01');
    word(count);
    bytes_.append('\0');
    return *this;
}

GifBytes& GifBytes::image(const RawImage& image) {
    bytes_.append(kImageSeparator);
    word(image.left);
    word(image.top);
    word(image.width);
    word(image.height);
    int flags = image.interlaced ? 0x40 : 0;
    if (!image.localColours.empty()) {
        flags |= 0x80 | colourTableBits(image.localColours.size());
    }
    bytes_.append(static_cast<char>(flags));
    if (!image.localColours.empty()) {
        colourMap(image.localColours);
    }
    const int highest =
        image.indices.empty() ? 0 : *std::max_element(image.indices.begin(), image.indices.end());
    // At least 2, the GIF minimum, else enough bits for the highest index: a highest index of 3
    // gives 2, one of 4 gives 3.
    const int codeSize = std::max(2, colourTableBits(static_cast<std::size_t>(highest) + 1) + 1);
    bytes_.append(literalLzw(image.interlaced ? interlacedOrder(image) : image.indices, codeSize));
    return *this;
}

// A descriptor at the origin with no local table and no interlacing; `data` is copied as it is, so
// it must already hold the code size byte, the sub-blocks and their terminator, as encodedZeros
// returns them.
GifBytes& GifBytes::imageWithData(int width, int height, std::string_view data) {
    bytes_.append(kImageSeparator);
    word(0);
    word(0);
    word(width);
    word(height);
    bytes_.append('\0');
    bytes_.append(data.data(), static_cast<qsizetype>(data.size()));
    return *this;
}

GifBytes& GifBytes::comment(std::size_t size) {
    bytes_.append(kExtension);
    bytes_.append('\xFE');
    appendSubBlocks(bytes_, QByteArray(static_cast<qsizetype>(size), 'c'));
    return *this;
}

GifBytes& GifBytes::trailer() {
    bytes_.append(';');
    return *this;
}

GifBytes& GifBytes::raw(std::string_view bytes) {
    bytes_.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return *this;
}

// Codes are packed least significant bit first into `pending`, which never holds more than seven
// bits plus one code. With minimumCodeSize 2, clearCode is 4, codes are 3 bits and a clear goes
// before indices 0, 2, 4 and so on; the stream ends with clearCode + 1. A minimumCodeSize below 2
// would make literalsPerClear zero, and image() never passes one.
QByteArray literalLzw(const std::vector<std::uint8_t>& indices, int minimumCodeSize) {
    const int clearCode = 1 << minimumCodeSize;
    const int codeWidth = minimumCodeSize + 1;
    // Each literal adds a table entry; a clear code before the table outgrows codeWidth bits.
    const std::size_t literalsPerClear = static_cast<std::size_t>(clearCode) - 2;
    QByteArray packed;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    const auto put = [&](int code) {
        pending |= static_cast<std::uint32_t>(code) << pendingBits;
        pendingBits += codeWidth;
        while (pendingBits >= 8) {
            packed.append(static_cast<char>(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % literalsPerClear == 0) {
            put(clearCode);
        }
        put(indices[i]);
    }
    put(clearCode + 1);
    // The last partial byte is flushed; its unused high bits stay zero.
    if (pendingBits > 0) {
        packed.append(static_cast<char>(pending & 0xFF));
    }
    QByteArray data(1, static_cast<char>(minimumCodeSize));
    appendSubBlocks(data, packed);
    return data;
}

// The encoder's write callback appends to `bytes` through UserData; every row is the same line of
// index 0, so giflib does the real LZW compression that literalLzw avoids.
QByteArray encodedZeros(int width, int height) {
    QByteArray bytes;
    int error = 0;
    GifEncoderHandle gif(EGifOpen(
        &bytes,
        [](GifFileType* file, const GifByteType* data, int length) {
            static_cast<QByteArray*>(file->UserData)
                ->append(reinterpret_cast<const char*>(data), length);
            return length;
        },
        &error));
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 255, 255}};
    const ColourMapHandle map(GifMakeMapObject(2, colours.data()));
    EGifPutScreenDesc(gif.get(), width, height, 1, 0, map.get());
    EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr);
    const std::vector<GifPixelType> line(static_cast<std::size_t>(width), 0);
    for (int y = 0; y < height; ++y) {
        EGifPutLine(gif.get(), const_cast<GifPixelType*>(line.data()), width);
    }
    gif.reset();
    // What giflib wrote before the data: the header, the screen, the two colours and the
    // image descriptor; after it, the trailer.
    constexpr qsizetype kBeforeData = 6 + 7 + 2 * 3 + 10;
    // This keeps only the code size byte and the sub-blocks, and drops the trailing ';'.
    return bytes.mid(kBeforeData, bytes.size() - kBeforeData - 1);
}

// The frame is compressed only once, so a thousand large frames cost one encoding; every frame
// sits at the origin with a delay of 5.
QByteArray repeatedFrames(QSize screen, int frames, QSize frame, int disposal) {
    const std::string data = encodedZeros(frame.width(), frame.height()).toStdString();
    GifBytes gif;
    gif.screen(screen.width(), screen.height(), {0xFF000000, 0xFFFFFFFF});
    for (int i = 0; i < frames; ++i) {
        gif.control(disposal, 5).imageWithData(frame.width(), frame.height(), data);
    }
    return gif.trailer().bytes();
}

std::vector<QRgb> budgetColours() {
    return {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
}

std::vector<QRgb> primaryColours() {
    return {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
}

RawImage filledImage(int width, int height, std::uint8_t index) {
    return {0,
            0,
            width,
            height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, index),
            false,
            {}};
}

// Each 4 by 4 frame is filled with index i % 3, so neighbouring frames differ; the loop extension
// is written only when `loops` is given.
QByteArray movingGif(const std::vector<int>& delaysHundredths, std::optional<int> loops) {
    GifBytes gif;
    gif.screen(4, 4, primaryColours());
    if (loops) {
        gif.loop(*loops);
    }
    for (std::size_t i = 0; i < delaysHundredths.size(); ++i) {
        gif.control(1, delaysHundredths[i])
            .image(filledImage(4, 4, static_cast<std::uint8_t>(i % 3)));
    }
    return gif.trailer().bytes();
}

// One-pixel frames that cycle through three colours with disposal 0.
QByteArray tinyFrames(int frames) {
    GifBytes gif;
    gif.screen(1, 1, primaryColours());
    for (int i = 0; i < frames; ++i) {
        gif.control(0, 5).image(filledImage(1, 1, static_cast<std::uint8_t>(i % 3)));
    }
    return gif.trailer().bytes();
}

// Every frame is a single pixel left in place, its position stepping by 397 across and 1021 down
// modulo the screen side, in colour 1, 2 or 3.
QByteArray pixelsOnTheLargestScreen() {
    GifBytes gif;
    gif.screen(kMaxScreenSide, kMaxScreenSide, budgetColours());
    for (int i = 0; i < kMaxFrames; ++i) {
        const int x = (i * 397) % kMaxScreenSide;
        const int y = (i * 1021) % kMaxScreenSide;
        gif.control(DISPOSE_DO_NOT, 5)
            .image({x, y, 1, 1, {static_cast<std::uint8_t>(1 + i % 3)}, false, {}});
    }
    return gif.trailer().bytes();
}

// Sixty full frames of 300 by 240 in stripes of seven pixels through the four colours, shifted by
// one colour per frame so that every frame changes, each left in place with a delay of 8.
QByteArray ordinaryFace() {
    constexpr int kWidth = 300;
    constexpr int kHeight = 240;
    GifBytes gif;
    gif.screen(kWidth, kHeight, budgetColours()).loop(0);
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<std::uint8_t> indices(std::size_t{kWidth} * kHeight);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<std::uint8_t>((i / 7 + frame) % 4);
        }
        gif.control(DISPOSE_DO_NOT, 8).image({0, 0, kWidth, kHeight, indices, false, {}});
    }
    return gif.trailer().bytes();
}

}  // namespace moxilo::animation::testing
