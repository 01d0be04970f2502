// Pictures the user brings are read with the limits faces are read with, and
// anything that cannot be read comes back with a reason instead of a picture.

#include "moxilo/pictures/user_picture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "moxilo/test_pictures/encoded_picture.h"
#include "moxilo/test_pictures/foreign_offer.h"
#include "webp_bytes.h"

namespace moxilo::pictures {
namespace {

QImage smallPicture() {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    return picture;
}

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
    png.replace(16, 4, size);
    png.replace(20, 4, size);
    const std::uint32_t crc = crc32(png.mid(12, 17));  // the chunk type and data of IHDR
    for (int i = 0; i < 4; ++i) {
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
    EXPECT_EQ(!read.picture.isNull(), GetParam().readable);
    EXPECT_EQ(read.failure.isEmpty(), GetParam().readable) << read.failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureBytesTest,
    ::testing::Values(
        BytesCase{"Png", test_pictures::encodedPicture(smallPicture(), "PNG"), true},
        BytesCase{"Jpeg", test_pictures::encodedPicture(smallPicture(), "JPEG"), true},
        BytesCase{"Bmp", test_pictures::encodedPicture(smallPicture(), "BMP"), true},
        BytesCase{"Webp", animation::testing::encodedWebp(smallPicture(), false), true},
        BytesCase{"TruncatedWebp", animation::testing::encodedWebp(smallPicture()).left(30), false},
        BytesCase{"Ppm", test_pictures::encodedPicture(smallPicture(), "PPM"), false},
        BytesCase{"Text", QByteArray("<html>not a picture</html>"), false},
        BytesCase{"Empty", QByteArray(), false},
        BytesCase{"TruncatedPng", test_pictures::encodedPicture(smallPicture(), "PNG").left(40),
                  false},
        BytesCase{"HugeClaim", hugePngClaim(), false}),
    [](const auto& param) { return std::string(param.param.name); });

class PictureFileTest : public ::testing::Test {
protected:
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

// An animated WebP shows its first frame and keeps its bytes, to play from them.
TEST_F(PictureFileTest, AnAnimatedWebpFileGivesItsFirstFrameAndItsBytes) {
    using animation::testing::filled;
    const QByteArray moving = animation::testing::placedAnimation(
        QSize(16, 12), 0,
        {{.image = smallPicture()}, {.image = filled(QSize(16, 12), qRgb(0, 0, 255))}});
    const UserPicture read = readPictureFile(write(QStringLiteral("sticker.webp"), moving));
    EXPECT_EQ(read.picture.convertToFormat(QImage::Format_RGB32), smallPicture());
    EXPECT_EQ(read.bytes, moving);
}

TEST_F(PictureFileTest, WhatIsNoPictureFileSaysWhy) {
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile oversized(folder.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(oversized.open(QIODevice::WriteOnly));
    oversized.write(test_pictures::encodedPicture(smallPicture(), "PNG"));
    ASSERT_TRUE(oversized.resize(kMaxPictureFileBytes + 1));  // sparse: nothing is written
    oversized.close();
    // A terminal never ends; this one's other side stays open and silent.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QFile terminalSide;  // closes it
    ASSERT_TRUE(terminalSide.open(terminal, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    std::array<char, 128> terminalPath{};
    ASSERT_EQ(ptsname_r(terminal, terminalPath.data(), terminalPath.size()), 0);
    // A pipe with no writer would block an open, a terminal a read.
    for (const QString& path : {folder.filePath(QStringLiteral("missing.png")), folder.path(), fifo,
                                QFile::decodeName(terminalPath.data()), oversized.fileName(),
                                write(QStringLiteral("text.png"), "not a picture")}) {
        const UserPicture read = readPictureFile(path);
        EXPECT_TRUE(read.picture.isNull()) << path.toStdString();
        EXPECT_FALSE(read.failure.isEmpty()) << path.toStdString();
    }
}

// Between any look at a path and its read, another program may put a pipe (or a
// device) there: no read may then wait for a writer that never comes. A thread
// swaps a pipe and a picture over one path while it is read again and again.
TEST_F(PictureFileTest, APathSwappedForAPipeNeverHoldsARead) {
    // The race is narrow: many reads, bounded in number and in time.
    constexpr int kMaxReads = 500'000;
    constexpr auto kReadingTime = std::chrono::seconds(5);
    constexpr int kMaxSwaps = 10'000'000;
    // Far longer than any one read takes: a read that has not ended by then is held.
    constexpr auto kHeldAfter = std::chrono::seconds(20);
    const QString path =
        write(QStringLiteral("swapped.png"), test_pictures::encodedPicture(smallPicture(), "PNG"));
    const QByteArray swapped = QFile::encodeName(path);
    const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);

    std::atomic<int> swaps = 0;
    std::jthread swapper([&](const std::stop_token& stop) {
        // One atomic exchange of the two names: the path always names one or the other.
        for (int swap = 0; swap < kMaxSwaps && !stop.stop_requested(); ++swap) {
            if (renameat2(AT_FDCWD, fifo.constData(), AT_FDCWD, swapped.constData(),
                          RENAME_EXCHANGE) != 0) {
                return;
            }
            swaps.fetch_add(1);
        }
    });

    std::mutex mutex;
    std::condition_variable progressed;
    int reads = 0;
    bool done = false;
    std::jthread reader([&] {
        while (swaps.load() == 0) {
            std::this_thread::yield();
        }
        const auto end = std::chrono::steady_clock::now() + kReadingTime;
        for (int read = 0; read < kMaxReads && std::chrono::steady_clock::now() < end; ++read) {
            const UserPicture outcome = readPictureFile(path);
            const bool shown =
                outcome.picture.convertToFormat(QImage::Format_RGB32) == smallPicture();
            EXPECT_NE(shown, !outcome.failure.isEmpty()) << outcome.failure.toStdString();
            const std::scoped_lock lock(mutex);
            ++reads;
            progressed.notify_all();
        }
        const std::scoped_lock lock(mutex);
        done = true;
        progressed.notify_all();
    });

    std::unique_lock lock(mutex);
    bool held = false;
    while (!done && !held) {
        const int seen = reads;
        held = !progressed.wait_for(lock, kHeldAfter, [&] { return done || reads != seen; });
    }
    EXPECT_FALSE(held) << "a read is waiting on the pipe after " << reads << " reads";
    lock.unlock();
    swapper.request_stop();
    swapper.join();
    // A read held opening the pipe is let go: a writer comes and goes.
    for (int attempt = 0; held && attempt < 100; ++attempt) {
        for (const QByteArray& name : {fifo, swapped}) {
            struct stat status {};
            if (stat(name.constData(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
                continue;
            }
            if (const int writer = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                writer >= 0) {
                close(writer);
            }
        }
        lock.lock();
        held = !progressed.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
        lock.unlock();
    }
}

TEST_F(PictureFileTest, AnOfferGivesItsImageBytesElseItsFirstLocalFile) {
    QImage other = smallPicture();
    other.fill(qRgb(0, 0, 255));
    const QString file =
        write(QStringLiteral("b.bmp"), test_pictures::encodedPicture(other, "BMP"));

    QMimeData bytesAndFile;
    bytesAndFile.setData(QStringLiteral("image/png"),
                         test_pictures::encodedPicture(smallPicture(), "PNG"));
    bytesAndFile.setUrls({QUrl::fromLocalFile(file)});
    EXPECT_EQ(
        readPicture(pictureSourceOf(bytesAndFile)).picture.convertToFormat(QImage::Format_RGB32),
        smallPicture());

    QMimeData files;
    files.setUrls({QUrl(QStringLiteral("https://example.org/a.png")), QUrl::fromLocalFile(file)});
    EXPECT_EQ(readPicture(pictureSourceOf(files)).picture.convertToFormat(QImage::Format_RGB32),
              other);

    // A browser's or a chat program's copy of a WebP sticker.
    const test_pictures::ForeignOffer webp(
        {{QStringLiteral("text/html"), QByteArray("<img src=\"a.webp\">")},
         {QStringLiteral("image/webp"), animation::testing::encodedWebp(other)}});
    EXPECT_EQ(readPicture(pictureSourceOf(webp)).picture.convertToFormat(QImage::Format_RGB32),
              other);
    EXPECT_EQ(webp.imageRequests(), 0);

    // This program's copy as another program's offer: the types Qt makes from it.
    const test_pictures::ForeignOffer copied(
        {{QStringLiteral("image/png"), test_pictures::encodedPicture(other, "PNG")},
         {QStringLiteral("image/bmp"), test_pictures::encodedPicture(other, "BMP")}});
    EXPECT_EQ(readPicture(pictureSourceOf(copied)).picture.convertToFormat(QImage::Format_RGB32),
              other);
    EXPECT_EQ(copied.imageRequests(), 0);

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

// Another program may offer a picture only in a type Qt could decode (through any
// plugin installed, guessing from the bytes, on the thread that asks): such an
// offer is refused with the reason, and nothing of it is decoded.
TEST_F(PictureFileTest, AnOfferOfOtherPictureTypesIsRefusedUndecoded) {
    const QByteArray ppm = test_pictures::encodedPicture(smallPicture(), "PPM");
    const QByteArray xpm = test_pictures::encodedPicture(smallPicture(), "XPM");
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"12\"/>");
    const std::array<std::pair<const char*, QByteArray>, 7> offers{{
        {"image/ppm", ppm},
        {"image/x-portable-pixmap", ppm},
        {"image/xpm", xpm},
        {"image/x-xpixmap", xpm},
        {"image/svg+xml", svg},
        {"image/tiff", QByteArray("II*\0\x08\0\0\0", 8)},
        {"application/x-qt-image", ppm},
    }};
    for (const auto& [type, bytes] : offers) {
        const test_pictures::ForeignOffer offer({{QString::fromLatin1(type), bytes}});
        const UserPicture read = readPicture(pictureSourceOf(offer));
        EXPECT_TRUE(read.picture.isNull()) << type;
        EXPECT_EQ(read.failure.toStdString(), "不是 PNG、JPEG、GIF、BMP 或 WebP 图片") << type;
        EXPECT_EQ(offer.imageRequests(), 0) << type;
    }
    QMimeData decoded;  // a picture another part of this program offers only decoded
    decoded.setImageData(smallPicture());
    EXPECT_EQ(readPicture(pictureSourceOf(decoded)).failure.toStdString(),
              "不是 PNG、JPEG、GIF、BMP 或 WebP 图片");
}

// The offer of a drop or of the clipboard lives only on its own thread and only for a
// moment: what is taken from it must stand alone, to be read later on a worker.
TEST_F(PictureFileTest, WhatAnOfferGivesIsReadAfterTheOfferIsGoneOnAnotherThread) {
    const QString file =
        write(QStringLiteral("c.png"), test_pictures::encodedPicture(smallPicture(), "PNG"));
    std::vector<PictureSource> sources;
    {
        QMimeData bytes;
        bytes.setData(QStringLiteral("image/png"),
                      test_pictures::encodedPicture(smallPicture(), "PNG"));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        for (const QMimeData* offer : {&bytes, &files}) {
            sources.push_back(pictureSourceOf(*offer));
        }
    }
    std::vector<UserPicture> reads;
    std::thread([&] {
        for (const PictureSource& source : sources) {
            reads.push_back(readPicture(source));
        }
    }).join();
    ASSERT_EQ(reads.size(), 2U);
    for (const UserPicture& read : reads) {
        EXPECT_EQ(read.picture.convertToFormat(QImage::Format_RGB32), smallPicture());
        EXPECT_TRUE(read.failure.isEmpty());
    }
}

}  // namespace
}  // namespace moxilo::pictures
