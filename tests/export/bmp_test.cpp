/*
 * Checks the 24-bit BMP encoder against the file format. encodeBmp24 builds a whole file from
 * PixelRows (pixels, width, height, stride), bmpRowSize and bmpFileSize give the padded row length
 * and the file length, and writeBmp24 fills a buffer the caller has already sized. Parameterised
 * cases pin the 54 header bytes, the padding of rows to a multiple of four and the 32-bit size
 * limit. A round trip through Qt's BMP reader checks every pixel, and in-place writing is compared
 * byte for byte with the encoder; non-positive sizes and pixel spans too short for the size must
 * yield nothing.
 */
#include "moxilo/export/bmp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moxilo::exporting {
namespace {

// Little-endian read; the top byte is cast first so that shifting a value of up to 255 by 24 bits
// is done unsigned rather than in int.
std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8U | bytes[offset + 2] << 16U |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24U;
}

// Little-endian 16-bit read, as the BMP headers store their fields.
std::uint16_t read16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8U);
}

// A distinct colour per pixel, so row order and channel order both show.
std::vector<std::uint32_t> gradient(int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Full alpha, red from x, green from y, blue from both: at x = 2, y = 1 that is red
            // 14, green 13, blue 3.
            pixels.push_back(0xFF000000U | static_cast<std::uint32_t>(x * 7 % 256) << 16U |
                             static_cast<std::uint32_t>(y * 13 % 256) << 8U |
                             static_cast<std::uint32_t>((x + y) % 256));
        }
    }
    return pixels;
}

// rowSize is the expected stored row length: three bytes a pixel, rounded up to a multiple of
// four.
struct SizeCase {
    int width;
    int height;
    std::size_t rowSize;
};

class BmpSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BmpSizeTest, HeadersRowsAndPaddingFollowTheFormat) {
    const auto [width, height, rowSize] = GetParam();
    const auto pixels = gradient(width, height);
    // The stride equals the width here, so rows are packed; a longer stride is tested in the round
    // trip.
    const auto bmp = encodeBmp24({pixels, width, height, static_cast<std::size_t>(width)});
    const std::size_t pixelBytes = rowSize * static_cast<std::size_t>(height);
    // 14 bytes of file header and 40 of info header, then the padded rows: 3x2 gives 54 + 12 * 2 =
    // 78.
    ASSERT_EQ(bmp.size(), 54 + pixelBytes);
    EXPECT_EQ(bmpRowSize(width), rowSize);
    EXPECT_EQ(read16(bmp, 0), 0x4D42);
    // By offset: file size at 2, reserved at 6, pixel offset 54 at 10, info header size 40 at 14,
    // width and height at 18 and 22, one plane and 24 bits at 26 and 28, no compression at 30,
    // pixel byte count at 34.
    EXPECT_EQ(read32(bmp, 2), bmp.size());
    EXPECT_EQ(read32(bmp, 6), 0U);
    EXPECT_EQ(read32(bmp, 10), 54U);
    EXPECT_EQ(read32(bmp, 14), 40U);
    EXPECT_EQ(read32(bmp, 18), static_cast<std::uint32_t>(width));
    // A positive height marks rows stored bottom-up, which the bottom-left check below relies on.
    EXPECT_EQ(read32(bmp, 22), static_cast<std::uint32_t>(height));
    EXPECT_EQ(read16(bmp, 26), 1);
    EXPECT_EQ(read16(bmp, 28), 24);
    EXPECT_EQ(read32(bmp, 30), 0U);
    EXPECT_EQ(read32(bmp, 34), pixelBytes);
    // Resolutions and palette counts, all left zero.
    for (std::size_t offset = 38; offset < 54; offset += 4) {
        EXPECT_EQ(read32(bmp, offset), 0U);
    }
    // The first stored row is the bottom one, blue first; padding is zero.
    const std::uint32_t bottomLeft = pixels[static_cast<std::size_t>((height - 1) * width)];
    EXPECT_EQ(bmp[54], bottomLeft & 0xFFU);
    EXPECT_EQ(bmp[55], (bottomLeft >> 8U) & 0xFFU);
    EXPECT_EQ(bmp[56], (bottomLeft >> 16U) & 0xFFU);
    // Only the first stored row's padding is checked: for width 5, byte 15 of its 16.
    for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < rowSize; ++pad) {
        EXPECT_EQ(bmp[54 + pad], 0);
    }
}

// Widths 1 to 5 give every remainder of 3 * width modulo 4 (3, 2, 1, 0, 3), so every amount of
// padding occurs; names read as width x height, e.g. 3x2.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpSizeTest,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{2, 1, 8}, SizeCase{3, 2, 12},
                                           SizeCase{4, 3, 12}, SizeCase{5, 1, 16},
                                           SizeCase{280, 220, 840}),
                         [](const auto& instance) {
                             return std::to_string(instance.param.width) + "x" +
                                    std::to_string(instance.param.height);
                         });

TEST(BmpTest, PictureFrameSizeGivesTheDocumentedPixelBlock) {
    const auto pixels = gradient(280, 220);
    const auto bmp = encodeBmp24({pixels, 280, 220, 280});
    // 840 bytes a row (280 * 3, already a multiple of four) times 220 rows.
    EXPECT_EQ(bmp.size() - 54, 184'800U);
}

TEST(BmpTest, RoundTripsThroughQtsReaderPixelForPixel) {
    constexpr int kWidth = 37;  // odd, so rows carry padding
    constexpr int kHeight = 11;
    constexpr std::size_t kStride = 40;  // rows longer than the width
    // Every slot past the width keeps this marker, so a stride mistake would carry it into the
    // decoded picture.
    std::vector<std::uint32_t> pixels(kStride * kHeight, 0xDEADBEEF);
    const auto picture = gradient(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Places each picture row at the start of its 40-pixel row.
        std::copy_n(picture.begin() + y * kWidth, kWidth,
                    pixels.begin() + y * static_cast<int>(kStride));
    }
    const auto bmp = encodeBmp24({pixels, kWidth, kHeight, kStride});
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
    ASSERT_EQ(decoded.size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A 24-bit BMP holds no alpha, so full alpha is set before comparing with the
            // gradient, which carries it.
            EXPECT_EQ(decoded.pixel(x, y) | 0xFF000000U,
                      picture[static_cast<std::size_t>(y * kWidth + x)])
                << x << "," << y;
        }
    }
}

struct FileSizeCase {
    const char* name;
    int width;
    int height;
    std::optional<std::size_t> size;
};

class BmpFileSizeTest : public ::testing::TestWithParam<FileSizeCase> {};

TEST_P(BmpFileSizeTest, IsTheHeadersAndPaddedRowsWhileTheSizeFieldsHoldIt) {
    const auto& [name, width, height, size] = GetParam();
    // nullopt when a size is not positive or the total overflows the 32-bit size fields: 54 + 4 *
    // 1,073,741,810 = 4,294,967,294 fits, one more row gives 4,294,967,298; a width of INT_MAX
    // needs a row of over six billion bytes.
    EXPECT_EQ(bmpFileSize(width, height), size);
}

// The size fields are 32 bits: rows of 4 bytes fit 1,073,741,810 times beside the headers.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BmpFileSizeTest,
    ::testing::Values(FileSizeCase{"OnePixel", 1, 1, 58}, FileSizeCase{"Padded", 3, 2, 54 + 24},
                      FileSizeCase{"PictureFrame", 280, 220, 54 + 184'800},
                      FileSizeCase{"NoWidth", 0, 5, std::nullopt},
                      FileSizeCase{"NegativeHeight", 5, -1, std::nullopt},
                      FileSizeCase{"LargestHeight", 1, 1'073'741'810, 54 + 4'294'967'240U},
                      FileSizeCase{"OneRowTooMany", 1, 1'073'741'811, std::nullopt},
                      FileSizeCase{"WidestRow", std::numeric_limits<int>::max(), 1, std::nullopt}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(BmpTest, WritingInPlaceFillsEveryByteAsTheEncoderDoes) {
    constexpr int kWidth = 5;  // 15 bytes a row, one of padding
    constexpr int kHeight = 3;
    const auto pixels = gradient(kWidth, kHeight);
    const PixelRows rows{pixels, kWidth, kHeight, kWidth};
    const auto expected = encodeBmp24(rows);
    // Any byte writeBmp24 skipped would keep 0xAA and differ from the encoder's output.
    std::vector<std::uint8_t> file(expected.size(), 0xAA);  // whatever the memory held
    ASSERT_TRUE(writeBmp24(rows, file));
    EXPECT_EQ(file, expected);

    // A buffer one byte short or one byte long is refused and left untouched, every byte still
    // 0xAA.
    for (const std::size_t wrongSize : {expected.size() - 1, expected.size() + 1}) {
        std::vector<std::uint8_t> wrong(wrongSize, 0xAA);
        EXPECT_FALSE(writeBmp24(rows, wrong)) << wrongSize;
        EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 0xAA), std::ssize(wrong));
    }
    std::vector<std::uint8_t> uncovered(expected.size());
    // A span one pixel short of width times height is refused even with a buffer of the right
    // size.
    EXPECT_FALSE(writeBmp24({std::span(pixels).first(pixels.size() - 1), kWidth, kHeight, kWidth},
                            uncovered));
}

TEST(BmpTest, SizesThePixelsDoNotCoverGiveNothing) {
    // Four pixels cover a 2x2 picture of stride 2 and nothing larger; each other case breaks one
    // rule.
    const std::vector<std::uint32_t> four(4, 0);
    EXPECT_TRUE(encodeBmp24({four, 0, 1, 1}).empty());
    EXPECT_TRUE(encodeBmp24({four, 1, 0, 1}).empty());
    EXPECT_TRUE(encodeBmp24({four, -1, 1, 1}).empty());
    EXPECT_TRUE(encodeBmp24({four, 3, 2, 3}).empty()) << "6 pixels asked of 4";
    EXPECT_TRUE(encodeBmp24({four, 2, 2, 1}).empty()) << "stride below the width";
    EXPECT_FALSE(encodeBmp24({four, 2, 2, 2}).empty());
}

}  // namespace
}  // namespace moxilo::exporting
