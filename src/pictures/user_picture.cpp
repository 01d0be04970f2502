#include "moxilo/pictures/user_picture.h"

#include <QFile>
#include <QMimeData>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "moxilo/pictures/offered_address.h"
#include "moxilo/pictures/picture_decode.h"

namespace moxilo::pictures {
namespace {

constexpr std::array kPictureTypes{"image/png", "image/jpeg",  "image/gif",
                                   "image/bmp", "image/x-bmp", "image/webp"};
constexpr qint64 kReadChunkBytes = qint64{64} * 1024;

UserPicture failed(const QString& why) {
    return {.picture = QImage(), .failure = why, .bytes = {}};
}

QString notOneOfTheFormats() {
    return QStringLiteral("不是 PNG、JPEG、GIF、BMP 或 WebP 图片");
}

// A descriptor opened for reading, closed with the object.
class OpenedFile {
public:
    // Without waiting: opening a pipe for reading waits for no writer, and a
    // terminal does not become the process's. Nothing is created.
    explicit OpenedFile(const QString& path)
        : descriptor_(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)),
          openError_(descriptor_ < 0 ? errno : 0) {}
    ~OpenedFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] int openError() const { return openError_; }

private:
    int descriptor_;
    int openError_;
};

// At most `limit` + 1 bytes, so a file larger than the limit shows as such even
// when it grew after it was looked at; the error number when a read fails.
int readAtMost(int descriptor, qint64 limit, qint64 expected, QByteArray& bytes) {
    bytes.reserve(std::min(expected, limit) + 1);
    while (bytes.size() <= limit) {
        const qint64 chunk = std::min(kReadChunkBytes, limit + 1 - bytes.size());
        const qsizetype start = bytes.size();
        bytes.resize(start + chunk);
        const ssize_t count = ::read(descriptor, bytes.data() + start, static_cast<size_t>(chunk));
        const int error = count < 0 ? errno : 0;
        bytes.resize(start + std::max<qsizetype>(count, 0));
        if (count == 0) {
            return 0;
        }
        if (error != 0 && error != EINTR) {
            return error;
        }
    }
    return 0;
}

// Whether any of the types is an image type: Qt decodes one when asked for an image.
bool offersPictureType(const QStringList& types) {
    return std::ranges::any_of(types, [](const QString& type) {
        return type.startsWith(QLatin1StringView("image/")) ||
               type == QLatin1StringView("application/x-qt-image");
    });
}

// Read as readPictureBytes reads, keeping the bytes of a picture that could be read.
UserPicture readKeptBytes(QByteArray bytes) {
    UserPicture read = readPictureBytes(bytes);
    if (!read.picture.isNull()) {
        read.bytes = std::move(bytes);
    }
    return read;
}

}  // namespace

UserPicture readPictureBytes(std::span<const char> bytes) {
    if (std::ssize(bytes) > kMaxPictureFileBytes) {
        return failed(QStringLiteral("图片太大"));
    }
    if (!pictureFormatOf(bytes)) {
        return failed(notOneOfTheFormats());
    }
    QImage picture = decodePicture(bytes);
    if (picture.isNull()) {
        return failed(QStringLiteral("图片已损坏或尺寸太大"));
    }
    return {.picture = std::move(picture), .failure = {}, .bytes = {}};
}

UserPicture readPictureFile(const QString& path) {
    // Opened once, and what was opened is checked and read: the path may name
    // something else (a pipe, a device) a moment later.
    const OpenedFile file(path);
    if (file.descriptor() < 0) {
        return failed(
            file.openError() == ENOENT
                ? QStringLiteral("文件不存在")
                : QStringLiteral("无法打开文件（%1）").arg(qt_error_string(file.openError())));
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        return failed(QStringLiteral("无法读取文件（%1）").arg(qt_error_string(errno)));
    }
    if (!S_ISREG(status.st_mode)) {
        return failed(QStringLiteral("不是图片文件"));
    }
    if (status.st_size > kMaxPictureFileBytes) {
        return failed(QStringLiteral("图片太大"));
    }
    QByteArray bytes;
    if (const int error =
            readAtMost(file.descriptor(), kMaxPictureFileBytes, status.st_size, bytes);
        error != 0) {
        return failed(QStringLiteral("无法读取文件（%1）").arg(qt_error_string(error)));
    }
    return readKeptBytes(std::move(bytes));
}

bool offersPicture(const QMimeData& offer) {
    const QStringList types = offer.formats();
    return offersPictureType(types) ||
           std::ranges::any_of(kAddressTypes, [&types](const char* type) {
               return types.contains(QLatin1StringView(type));
           });
}

PictureSource pictureSourceOf(const QMimeData& offer) {
    const QStringList types = offer.formats();
    for (const char* type : kPictureTypes) {
        const QString mimeType = QString::fromLatin1(type);
        if (types.contains(mimeType)) {
            QByteArray bytes = offer.data(mimeType);
            if (!bytes.isEmpty()) {
                return bytes;
            }
        }
    }
    std::vector<OfferedText> addresses;
    for (const char* type : kAddressTypes) {
        const QString addressType = QString::fromLatin1(type);
        if (types.contains(addressType)) {
            addresses.push_back({.type = addressType, .bytes = offer.data(addressType)});
        }
    }
    if (std::optional<PictureSource> addressed = addressedPicture(addresses)) {
        return std::move(*addressed);
    }
    return NoPicture{offersPictureType(types) ? notOneOfTheFormats() : QStringLiteral("没有图片")};
}

UserPicture readPicture(const PictureSource& source) {
    if (const auto* bytes = std::get_if<QByteArray>(&source)) {
        return readKeptBytes(*bytes);
    }
    if (const auto* file = std::get_if<PictureFile>(&source)) {
        return readPictureFile(file->path);
    }
    if (std::holds_alternative<WebAddress>(source)) {
        return failed(QStringLiteral("网上的图片须先下载"));
    }
    return failed(std::get<NoPicture>(source).why);
}

}  // namespace moxilo::pictures
