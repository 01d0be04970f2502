/*
 * Encodes rows of 32-bit pixels as an uncompressed 24-bit BMP. The file holds the headers, then
 * the rows from bottom to top, each padded to a multiple of four bytes. bmpFileSize refuses empty
 * sizes and files whose size would not fit the format's 32-bit size field. writeBmp24 fills a
 * buffer of exactly that size after covers confirms the pixels reach far enough. encodeBmp24
 * allocates that buffer. FieldWriter does no bounds checks, so writeHeaders must only run on a
 * buffer already sized.
 */
#include "moxilo/export/bmp.h"

#include <algorithm>
#include <limits>

namespace moxilo::exporting {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint16_t kSignature = 0x4D42;  // "BM", little-endian

// Little-endian fields written at a moving position; the caller has sized the file.
class FieldWriter {
public:
    explicit FieldWriter(std::uint8_t* at) : at_(at) {}

    void put16(std::uint16_t value) {
        *at_++ = static_cast<std::uint8_t>(value & 0xFFU);
        *at_++ = static_cast<std::uint8_t>(value >> 8U);
    }

    void put32(std::uint32_t value) {
        // Shifts 0, 8, 16 and 24 write the low byte first.
        for (unsigned shift = 0; shift < 32; shift += 8) {
            *at_++ = static_cast<std::uint8_t>((value >> shift) & 0xFFU);
        }
    }

private:
    std::uint8_t* at_;
};

bool covers(const PixelRows& rows) {
    // Stride counts pixels, not bytes, and a row cannot be narrower than the image.
    if (rows.width <= 0 || rows.height <= 0 || rows.stride < static_cast<std::size_t>(rows.width)) {
        return false;
    }
    // The last row needs only width pixels, not a full stride. For example, width 3, stride 4 and
    // height 2 need 4 × 1 + 3 = 7 pixels.
    const auto needed = rows.stride * static_cast<std::size_t>(rows.height - 1) +
                        static_cast<std::size_t>(rows.width);
    return rows.pixels.size() >= needed;
}

void writeHeaders(const PixelRows& rows, std::size_t fileSize, std::uint8_t* file) {
    FieldWriter out(file);
    // File header.
    out.put16(kSignature);
    // The cast cannot lose bits, because bmpFileSize has already capped the size to 32 bits.
    out.put32(static_cast<std::uint32_t>(fileSize));
    out.put16(0);
    out.put16(0);
    // The offset of the pixel data: the pixels start right after the headers.
    out.put32(static_cast<std::uint32_t>(kBmpHeadersSize));
    // Info header: positive height, so the rows run from the bottom up.
    out.put32(kInfoHeaderSize);
    out.put32(static_cast<std::uint32_t>(rows.width));
    out.put32(static_cast<std::uint32_t>(rows.height));
    // One colour plane.
    out.put16(1);
    out.put16(kBitsPerPixel);
    out.put32(0);  // uncompressed
    // The size of the pixel data alone, padding included.
    out.put32(static_cast<std::uint32_t>(fileSize - kBmpHeadersSize));
    for (int field = 0; field < 4; ++field) {
        out.put32(0);  // resolution and colour counts
    }
}

}  // namespace

std::size_t bmpRowSize(int width) {
    // Rounds 3 bytes per pixel up to a multiple of four. Width 5 gives 15, rounded to 16; width 4
    // gives exactly 12.
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

std::optional<std::size_t> bmpFileSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const std::size_t pixelBytes = bmpRowSize(width) * static_cast<std::size_t>(height);
    // The limit is written as a subtraction so the comparison itself cannot overflow.
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - kBmpHeadersSize) {
        return std::nullopt;
    }
    return kBmpHeadersSize + pixelBytes;
}

bool writeBmp24(const PixelRows& rows, std::span<std::uint8_t> file) {
    const std::optional<std::size_t> fileSize = bmpFileSize(rows.width, rows.height);
    // A buffer of any other size is left untouched and the call fails.
    if (!fileSize || file.size() != *fileSize || !covers(rows)) {
        return false;
    }
    writeHeaders(rows, *fileSize, file.data());
    const std::size_t rowSize = bmpRowSize(rows.width);
    const auto width = static_cast<std::size_t>(rows.width);
    std::uint8_t* out = file.data() + kBmpHeadersSize;
    // The source rows are read from last to first, so the file's first row is the bottom of the
    // picture.
    for (int y = rows.height - 1; y >= 0; --y, out += rowSize) {
        const std::uint32_t* pixel = rows.pixels.data() + rows.stride * static_cast<std::size_t>(y);
        std::uint8_t* at = out;
        for (std::size_t x = 0; x < width; ++x, at += 3) {
            // The top byte is dropped. For example, 0xFF102030 is written as the bytes 0x30, 0x20,
            // 0x10.
            at[0] = static_cast<std::uint8_t>(pixel[x] & 0xFFU);           // blue
            at[1] = static_cast<std::uint8_t>((pixel[x] >> 8U) & 0xFFU);   // green
            at[2] = static_cast<std::uint8_t>((pixel[x] >> 16U) & 0xFFU);  // red
        }
        // The padding bytes at the end of each row are zeroed.
        std::fill(at, out + rowSize, std::uint8_t{0});
    }
    return true;
}

std::vector<std::uint8_t> encodeBmp24(const PixelRows& rows) {
    const std::optional<std::size_t> fileSize = bmpFileSize(rows.width, rows.height);
    // Invalid rows give an empty vector.
    if (!fileSize || !covers(rows)) {
        return {};
    }
    std::vector<std::uint8_t> file(*fileSize);
    // The result is ignored because the same checks have just passed and the buffer has exactly
    // the size required.
    writeBmp24(rows, file);
    return file;
}

}  // namespace moxilo::exporting
