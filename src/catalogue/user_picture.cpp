/*
 * Reads a picture the user brings from its bytes, an already decoded image, a file, or a clipboard
 * or drop offer. Each path ends in either an image or a reason in Chinese for the user. A file is
 * checked, then read up to one byte past the cap, then handed to readPictureBytes.
 * readPictureBytes checks the size, then the format, then decodes. pictureSourceOf picks the
 * source out of an offer, and readPicture dispatches on the variant.
 */
#include "moxilo/catalogue/user_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <array>

#include "moxilo/catalogue/picture_decode.h"

namespace moxilo::catalogue {
namespace {

UserPicture failed(const QString& why) {
    return {QImage(), why};
}

}  // namespace

UserPicture readPictureBytes(std::span<const char> bytes) {
    // The size is checked first, so an oversized input is never sniffed or decoded.
    if (std::ssize(bytes) > kMaxPictureFileBytes) {
        return failed(QStringLiteral("图片太大"));
    }
    // Bytes not recognised as one of the four formats are refused before any decode is attempted.
    if (!pictureFormatOf(bytes)) {
        return failed(QStringLiteral("不是 PNG、JPEG、GIF 或 BMP 图片"));
    }
    QImage picture = decodePicture(bytes);
    // Every null decode gets this one message.
    if (picture.isNull()) {
        return failed(QStringLiteral("图片已损坏或尺寸太大"));
    }
    return {std::move(picture), {}};
}

UserPicture readPictureFile(const QString& path) {
    // A folder, a pipe or a device is refused before it is opened: opening a
    // pipe waits for a writer, and a device may never end.
    const QFileInfo info(path);
    if (!info.isFile()) {
        // A path that exists but is not a regular file gets a different reason from a path that is
        // missing.
        return failed(info.exists() ? QStringLiteral("不是图片文件")
                                    : QStringLiteral("文件不存在"));
    }
    if (info.size() > kMaxPictureFileBytes) {
        return failed(QStringLiteral("图片太大"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(QStringLiteral("无法打开文件（%1）").arg(file.errorString()));
    }
    // One byte past the cap catches a file that grew since it was looked at.
    const QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
    // A file that grew past the cap arrives here with cap + 1 bytes and is refused as too large in
    // readPictureBytes.
    if (file.error() != QFileDevice::NoError) {
        return failed(QStringLiteral("无法读取文件（%1）").arg(file.errorString()));
    }
    return readPictureBytes(bytes);
}

PictureSource pictureSourceOf(const QMimeData& offer) {
    constexpr std::array kPictureTypes{"image/png", "image/jpeg", "image/gif", "image/bmp",
                                       "image/x-bmp"};
    // The list order sets the preference. A listed type whose data is empty falls through to the
    // next type.
    for (const char* type : kPictureTypes) {
        const QString mimeType = QString::fromLatin1(type);
        if (offer.formats().contains(mimeType)) {
            QByteArray bytes = offer.data(mimeType);
            if (!bytes.isEmpty()) {
                return bytes;
            }
        }
    }
    if (offer.hasImage()) {
        auto picture = qvariant_cast<QImage>(offer.imageData());
        if (!picture.isNull()) {
            return picture;
        }
    }
    const QList<QUrl> urls = offer.hasUrls() ? offer.urls() : QList<QUrl>();
    // Only the first local file counts, and addresses that are not local are skipped.
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            return PictureFile{url.toLocalFile()};
        }
    }
    // The reason tells "no addresses at all" apart from "addresses, but none local".
    return NoPicture{urls.isEmpty() ? QStringLiteral("没有图片")
                                    : QStringLiteral("只能打开本机上的图片文件")};
}

UserPicture readPicture(const PictureSource& source) {
    if (const auto* bytes = std::get_if<QByteArray>(&source)) {
        return readPictureBytes(*bytes);
    }
    if (const auto* picture = std::get_if<QImage>(&source)) {
        // Already decoded in this program (Qt's own image type): bounded like a decode.
        if (picture->sizeInBytes() > qsizetype{kPictureAllocationLimitMiB} * 1024 * 1024) {
            return failed(QStringLiteral("图片太大"));
        }
        return {*picture, {}};
    }
    if (const auto* file = std::get_if<PictureFile>(&source)) {
        return readPictureFile(file->path);
    }
    // The three other alternatives were handled above, so only NoPicture is left and std::get
    // cannot throw.
    return failed(std::get<NoPicture>(source).why);
}

}  // namespace moxilo::catalogue
