// Which downloaded bytes become a picture: the format is chosen from the first
// bytes, and only JPEG, PNG, GIF and BMP are decoded.

#include "moxilo/pictures/picture_decode.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "moxilo/export/picture_copy.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "webp_bytes.h"

namespace moxilo::pictures {
namespace {

using namespace std::string_literals;

// A BMP file header followed by the first bytes of a bitmap header of `size` bytes.
std::string bmpStart(char size) {
    return "BM"s + std::string(12, '\0') + size + std::string(3, '\0');
}

struct PrefixCase {
    const char* name;
    std::string bytes;
    std::optional<PictureFormat> format;
};

class PictureFormatTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PictureFormatTest, IsChosenFromTheFirstBytes) {
    EXPECT_EQ(pictureFormatOf(GetParam().bytes), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, PictureFormatTest,
    ::testing::Values(PrefixCase{"Jfif", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s, PictureFormat::jpeg},
                      PrefixCase{"Exif", "\xFF\xD8\xFF\xE1"s, PictureFormat::jpeg},
                      PrefixCase{"Png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, PictureFormat::png},
                      PrefixCase{"Gif87", "GIF87a"s, PictureFormat::gif},
                      PrefixCase{"Gif89", "GIF89a\x01\x00"s, PictureFormat::gif},
                      PrefixCase{"BmpWindows", bmpStart(40), PictureFormat::bmp},
                      PrefixCase{"BmpV5", bmpStart(124), PictureFormat::bmp},
                      PrefixCase{"BmpOs2", bmpStart(12), PictureFormat::bmp},
                      PrefixCase{"Empty", ""s, std::nullopt},
                      PrefixCase{"JpegCutAfterTwoBytes", "\xFF\xD8"s, std::nullopt},
                      PrefixCase{"PngWithTextLineEnds", "\x89PNG\n\n\x1A\n"s, std::nullopt},
                      PrefixCase{"Gif88", "GIF88a"s, std::nullopt},
                      PrefixCase{"BmSignatureAlone", "BM"s, std::nullopt},
                      PrefixCase{"BmWithAnUnknownHeader", bmpStart(41), std::nullopt},
                      PrefixCase{"TiffLittleEndian", "II*\0\x08\0\0\0"s, std::nullopt},
                      PrefixCase{"TiffBigEndian", "MM\0*\0\0\0\x08"s, std::nullopt},
                      PrefixCase{"WebP", "RIFF\x24\0\0\0WEBPVP8 "s, PictureFormat::webp},
                      PrefixCase{"WebpCutInItsSignature", "RIFF\x24\0\0\0WEB"s, std::nullopt},
                      PrefixCase{"RiffOfAnotherKind", "RIFF\x24\0\0\0WAVEfmt "s, std::nullopt},
                      PrefixCase{"Photoshop", "8BPS\0\x01"s, std::nullopt},
                      PrefixCase{"Icon", "\0\0\x01\0\x01\0"s, std::nullopt},
                      PrefixCase{"Portable", "P6\n16 16\n255\n"s, std::nullopt},
                      PrefixCase{"Xpm", "/* XPM */\n"s, std::nullopt},
                      PrefixCase{"Svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s,
                                 std::nullopt},
                      PrefixCase{"HtmlPage", "<html>missing</html>"s, std::nullopt},
                      PrefixCase{"JpegAfterALeadingByte", "\0\xFF\xD8\xFF"s, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

std::string written(const QImage& picture, const char* format) {
    const QByteArray bytes = test_pictures::encodedPicture(picture, format);
    EXPECT_FALSE(bytes.isEmpty()) << format;
    return bytes.toStdString();
}

QImage sample() {
    QImage picture(12, 10, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 220));
    return picture;
}

// Qt writes no GIF: a 1 x 1 GIF89a, white.
const std::string kGif =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;"s;

TEST(PictureDecodeTest, EachDecodedFormatGivesItsPicture) {
    for (const char* format : {"jpeg", "png", "bmp"}) {
        const QImage picture = decodePicture(written(sample(), format));
        EXPECT_EQ(picture.size(), sample().size()) << format;
    }
    const QImage gif = decodePicture(kGif);
    ASSERT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(gif.pixelColor(0, 0), QColor(Qt::white));
}

// Stills both ways libwebp writes them, and an animation as its first frame on its canvas.
TEST(PictureDecodeTest, WebpGivesItsPictureOrFirstFrame) {
    QImage still(12, 10, QImage::Format_ARGB32);
    still.fill(qRgba(30, 140, 220, 255));
    still.setPixel(3, 4, qRgba(0, 0, 0, 0));
    const QByteArray lossless = animation::testing::encodedWebp(still);
    EXPECT_EQ(decodePicture(lossless), still.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(decodePicture(animation::testing::encodedWebp(sample(), false)).size(),
              sample().size());

    using animation::testing::filled;
    const QByteArray moving = animation::testing::placedAnimation(
        QSize(8, 6), 0,
        {{.image = filled(QSize(4, 2), qRgba(255, 0, 0, 255)), .place = QPoint(2, 4)},
         {.image = filled(QSize(8, 6), qRgba(0, 255, 0, 255))}});
    const QImage first = decodePicture(moving);
    ASSERT_EQ(first.size(), QSize(8, 6));
    EXPECT_EQ(first.pixel(2, 4), qRgba(255, 0, 0, 255));
    EXPECT_EQ(first.pixel(5, 5), qRgba(255, 0, 0, 255));
    EXPECT_EQ(first.pixel(0, 0), 0u);
}

// Each is refused before a pixel is decoded, or by libwebp as it decodes.
TEST(PictureDecodeTest, HostileWebpGivesNoPicture) {
    using animation::testing::filled;
    QImage noise(16, 16, QImage::Format_RGB32);  // every pixel takes bits to tell
    for (int i = 0; i < 256; ++i) {
        noise.setPixel(i % 16, i / 16, qRgb(i, (i * 37) % 256, (i * 101) % 256));
    }
    const QByteArray lossless = animation::testing::encodedWebp(noise);
    QByteArray claimingMore = lossless;  // VP8L header: 14 bits each of width - 1, height - 1
    const std::uint32_t claimed = 1999U | (1999U << 14) | (1U << 28);
    for (int i = 0; i < 4; ++i) {
        claimingMore[21 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
    }
    const QByteArray hugeCanvas = animation::testing::riffWebp(
        animation::testing::animationHeader(QSize(16383, 16383), 0) +
        animation::testing::anmfChunk({.image = filled(QSize(1, 1), 0xFF0000FF)}));
    const QByteArray outsideTheCanvas = animation::testing::placedAnimation(
        QSize(4, 4), 0, {{.image = filled(QSize(4, 4), 0xFF0000FF), .place = QPoint(2, 2)}});
    for (const QByteArray& bytes : {lossless.left(lossless.size() / 2), claimingMore, hugeCanvas,
                                    outsideTheCanvas, lossless.left(20)}) {
        EXPECT_TRUE(
            decodePicture(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                .isNull())
            << bytes.size();
    }
}

TEST(PictureDecodeTest, PicturesInOtherFormatsGiveNoPicture) {
    for (const char* format : {"ppm", "pgm", "pbm", "xpm", "xbm", "ico"}) {
        const std::string bytes = written(sample(), format);
        ASSERT_FALSE(QImage::fromData(QByteArray::fromStdString(bytes)).isNull())
            << format << " is readable by Qt here";
        EXPECT_TRUE(decodePicture(bytes).isNull()) << format;
    }
}

TEST(PictureDecodeTest, BytesOfOneFormatAreNotDecodedAsAnother) {
    // A PNG behind a BMP signature: the BMP decoder alone sees it, and refuses it.
    std::string disguised = written(sample(), "png");
    disguised.replace(0, 2, "BM");
    EXPECT_TRUE(decodePicture(disguised).isNull());
}

// The memory a decode may take is one value for the whole process, set once at start
// (this program's main sets it as the program's does): a decode on a worker leaves it
// as it is, and a picture larger than it is still refused.
TEST(PictureMemoryLimitTest, IsSetAtStartAndNotByADecode) {
    const int atStart = QImageReader::allocationLimit();
    EXPECT_EQ(atStart, kPictureAllocationLimitMiB);
    QImageReader::setAllocationLimit(atStart + 1);
    std::thread([] { EXPECT_FALSE(decodePicture(written(sample(), "png")).isNull()); }).join();
    EXPECT_EQ(QImageReader::allocationLimit(), atStart + 1);
    QImageReader::setAllocationLimit(atStart);
}

TEST(PictureMemoryLimitTest, APictureLargerThanTheLimitIsRefused) {
    // 4,200 x 4,200 pixels of 32 bits: 70.6 MB once decoded.
    QImage large(4200, 4200, QImage::Format_RGB32);
    large.fill(QColor(30, 140, 220));
    ASSERT_GT(large.sizeInBytes(), qsizetype{kPictureAllocationLimitMiB} << 20);
    const auto bmp = [](const QImage& picture) {
        const std::vector<std::uint8_t> bytes = exporting::snapshotBytes(picture);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_TRUE(decodePicture(bmp(large)).isNull());
    EXPECT_EQ(decodePicture(bmp(large.copy(0, 0, 2000, 2000))).size(), QSize(2000, 2000));
}

}  // namespace
}  // namespace moxilo::pictures
