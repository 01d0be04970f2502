// Pictures the user brings are read with the limits faces are read with, and
// anything that cannot be read comes back with a reason instead of a picture.

#include "moxilo/catalogue/user_picture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "moxilo/test_pictures/encoded_picture.h"

namespace moxilo::catalogue {
namespace {

// A 16 by 12 RGB32 picture of a single colour, used both as encoder input and as the expected
// result where the format is lossless.
QImage smallPicture() {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    return picture;
}

// Computes bit by bit, with no lookup table, the reflected CRC-32 that PNG puts after each chunk:
// polynomial 0xEDB88320, starting from all ones and inverted at the end.
std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    return ~crc;
}

// A valid PNG header that claims 30000 x 30000 pixels: 3.6 GB once decoded.
QByteArray hugePngClaim() {
    QByteArray png = test_pictures::encodedPicture(QImage(1, 1, QImage::Format_RGB32), "PNG");
    const QByteArray size("\x00\x00\x75\x30", 4);
    // A PNG starts with an 8-byte signature, followed by the IHDR length and type of four bytes
    // each, so the width sits at bytes 16 to 19 and the height at 20 to 23, both big-endian.
    png.replace(16, 4, size);
    png.replace(20, 4, size);
    // The IHDR data is 13 bytes long, so type plus data span 17 bytes from offset 12 and the CRC
    // follows at byte 29. Recomputing the CRC keeps the chunk valid, so the only ground left for
    // refusing the file is its size.
    const std::uint32_t crc = crc32(png.mid(12, 17));  // the chunk type and data of IHDR
    for (int i = 0; i < 4; ++i) {
        // Stored big-endian: i = 0 writes the top byte, shifted by 24, and i = 3 writes the
        // lowest.
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return png;
}

struct BytesCase {
    const char* name;
    QByteArray bytes;
    bool readable;
};

class PictureBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PictureBytesTest, DecodeOnlyTheAllowedFormatsWithinTheLimit) {
    const UserPicture read = readPictureBytes(GetParam().bytes);
    // Each case has exactly one outcome: a readable case gives a picture and an empty failure, and
    // any other case gives a null picture and a reason.
    EXPECT_EQ(!read.picture.isNull(), GetParam().readable);
    EXPECT_EQ(read.failure.isEmpty(), GetParam().readable) << read.failure.toStdString();
}

// PPM comes from the same encoder yet must be refused, so the outcome depends on the format and
// not merely on whether the bytes are a picture; TruncatedPng keeps only the first 40 bytes.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureBytesTest,
    ::testing::Values(
        BytesCase{"Png", test_pictures::encodedPicture(smallPicture(), "PNG"), true},
        BytesCase{"Jpeg", test_pictures::encodedPicture(smallPicture(), "JPEG"), true},
        BytesCase{"Bmp", test_pictures::encodedPicture(smallPicture(), "BMP"), true},
        BytesCase{"Ppm", test_pictures::encodedPicture(smallPicture(), "PPM"), false},
        BytesCase{"Text", QByteArray("<html>not a picture</html>"), false},
        BytesCase{"Empty", QByteArray(), false},
        BytesCase{"TruncatedPng", test_pictures::encodedPicture(smallPicture(), "PNG").left(40),
                  false},
        BytesCase{"HugeClaim", hugePngClaim(), false}),
    [](const auto& param) { return std::string(param.param.name); });

class PictureFileTest : public ::testing::Test {
protected:
    // Returns the path even if opening failed, which only the EXPECT records; the QFile closes as
    // it leaves scope, so the bytes are on disk before any read.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(PictureFileTest, AReadableFileGivesItsPicture) {
    const UserPicture read = readPictureFile(
        write(QStringLiteral("a.png"), test_pictures::encodedPicture(smallPicture(), "PNG")));
    EXPECT_EQ(read.picture.convertToFormat(QImage::Format_RGB32), smallPicture());
}

TEST_F(PictureFileTest, WhatIsNoPictureFileSaysWhy) {
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile oversized(folder.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(oversized.open(QIODevice::WriteOnly));
    oversized.write(test_pictures::encodedPicture(smallPicture(), "PNG"));
    // The file still starts with a valid PNG, so its refusal must come from its size alone.
    ASSERT_TRUE(oversized.resize(kMaxPictureFileBytes + 1));  // sparse: nothing is written
    oversized.close();
    // A pipe with no writer would block an open: it must be refused unopened.
    for (const QString& path :
         {folder.filePath(QStringLiteral("missing.png")), folder.path(), fifo, oversized.fileName(),
          write(QStringLiteral("text.png"), "not a picture")}) {
        const UserPicture read = readPictureFile(path);
        EXPECT_TRUE(read.picture.isNull()) << path.toStdString();
        EXPECT_FALSE(read.failure.isEmpty()) << path.toStdString();
    }
}

TEST_F(PictureFileTest, AnOfferGivesItsImageBytesElseItsFirstLocalFile) {
    // Blue, so a picture read from the file can be told apart from the red image bytes.
    QImage other = smallPicture();
    other.fill(qRgb(0, 0, 255));
    const QString file =
        write(QStringLiteral("b.bmp"), test_pictures::encodedPicture(other, "BMP"));

    QMimeData bytesAndFile;
    bytesAndFile.setData(QStringLiteral("image/png"),
                         test_pictures::encodedPicture(smallPicture(), "PNG"));
    // When an offer holds both image bytes and a file URL, the bytes win and the result is red; in
    // the next offer the remote URL is passed over and the local file is read.
    bytesAndFile.setUrls({QUrl::fromLocalFile(file)});
    EXPECT_EQ(
        readPicture(pictureSourceOf(bytesAndFile)).picture.convertToFormat(QImage::Format_RGB32),
        smallPicture());

    QMimeData files;
    files.setUrls({QUrl(QStringLiteral("https://example.org/a.png")), QUrl::fromLocalFile(file)});
    EXPECT_EQ(readPicture(pictureSourceOf(files)).picture.convertToFormat(QImage::Format_RGB32),
              other);

    QMimeData decoded;  // what this program itself puts on its clipboard
    decoded.setImageData(other);
    EXPECT_EQ(readPicture(pictureSourceOf(decoded)).picture, other);

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QMimeData disguised;  // the type says PNG, the bytes say otherwise
    disguised.setData(QStringLiteral("image/png"),
                      test_pictures::encodedPicture(smallPicture(), "PPM"));
    for (const QMimeData* offer : {&remote, &text, &disguised}) {
        const UserPicture read = readPicture(pictureSourceOf(*offer));
        EXPECT_TRUE(read.picture.isNull());
        EXPECT_FALSE(read.failure.isEmpty());
    }
}

// The offer of a drop or of the clipboard lives only on its own thread and only for a
// moment: what is taken from it must stand alone, to be read later on a worker.
TEST_F(PictureFileTest, WhatAnOfferGivesIsReadAfterTheOfferIsGoneOnAnotherThread) {
    const QString file =
        write(QStringLiteral("c.png"), test_pictures::encodedPicture(smallPicture(), "PNG"));
    // The sources are taken inside the block, and the QMimeData objects are destroyed at its end
    // before anything is read, so each source must carry its own data.
    std::vector<PictureSource> sources;
    {
        QMimeData bytes;
        bytes.setData(QStringLiteral("image/png"),
                      test_pictures::encodedPicture(smallPicture(), "PNG"));
        QMimeData decoded;
        decoded.setImageData(smallPicture());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        for (const QMimeData* offer : {&bytes, &decoded, &files}) {
            sources.push_back(pictureSourceOf(*offer));
        }
    }
    std::vector<UserPicture> reads;
    // `reads` is touched only by the second thread until the join, so the checks after the join
    // see every result.
    std::thread([&] {
        for (const PictureSource& source : sources) {
            reads.push_back(readPicture(source));
        }
    }).join();
    ASSERT_EQ(reads.size(), 3U);
    for (const UserPicture& read : reads) {
        EXPECT_EQ(read.picture.convertToFormat(QImage::Format_RGB32), smallPicture());
        EXPECT_TRUE(read.failure.isEmpty());
    }
}

}  // namespace
}  // namespace moxilo::catalogue
