#include "moxilo/export/picture_file.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <vector>

#include "moxilo/export/picture_copy.h"

namespace moxilo::exporting {
namespace {

constexpr int kJpegQuality = 95;

// Forbidden on Windows file systems and in URLs dragged out, or a folder separator.
bool unfitForFileName(char16_t unit) {
    constexpr std::u16string_view kReserved = u"/\\:*?\"<>|";
    return unit < 0x20 || unit == 0x7F || kReserved.find(unit) != std::u16string_view::npos;
}

bool trimmedAtEnds(char16_t unit) {
    return unit == u' ' || unit == u'.' || unit == u'\u3000' || unit == u'_';
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

QByteArray encoded(const QImage& picture, PictureFileFormat format) {
    if (format == PictureFileFormat::bmp) {
        const std::vector<std::uint8_t> bmp = snapshotBytes(picture);
        return {reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == PictureFileFormat::png ? "png" : "jpeg");
    if (format == PictureFileFormat::jpeg) {
        writer.setQuality(kJpegQuality);
    }
    return writer.write(picture) ? bytes : QByteArray();
}

}  // namespace

std::u16string pictureFileStem(std::u16string_view title) {
    std::u16string stem(title);
    std::ranges::replace_if(stem, unfitForFileName, u'_');
    const auto first = std::ranges::find_if_not(stem, trimmedAtEnds);
    stem.erase(stem.begin(), first);
    while (!stem.empty() && trimmedAtEnds(stem.back())) {
        stem.pop_back();
    }
    if (stem.size() > kMaxPictureStemUnits) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = isHighSurrogate(stem[kMaxPictureStemUnits - 1]);
        stem.resize(kMaxPictureStemUnits - (splitsPair ? 1 : 0));
    }
    return stem.empty() ? std::u16string(kDefaultPictureName) : stem;
}

std::string_view extensionOf(PictureFileFormat format) {
    switch (format) {
        case PictureFileFormat::png:
            return "png";
        case PictureFileFormat::jpeg:
            return "jpg";
        case PictureFileFormat::bmp:
            return "bmp";
    }
    return "png";
}

PictureFileTarget pictureFileTarget(const QString& path, PictureFileFormat chosen) {
    struct Known {
        QLatin1StringView extension;
        PictureFileFormat format;
    };
    constexpr std::array kKnown{Known{QLatin1StringView(".png"), PictureFileFormat::png},
                                Known{QLatin1StringView(".jpg"), PictureFileFormat::jpeg},
                                Known{QLatin1StringView(".jpeg"), PictureFileFormat::jpeg},
                                Known{QLatin1StringView(".bmp"), PictureFileFormat::bmp}};
    for (const Known& known : kKnown) {
        if (path.endsWith(known.extension, Qt::CaseInsensitive) &&
            path.size() > known.extension.size()) {
            return {path, known.format};
        }
    }
    const std::string_view extension = extensionOf(chosen);
    return {path + QLatin1Char('.') +
                QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())),
            chosen};
}

QString savePicture(const QImage& picture, const PictureFileTarget& target) {
    const QByteArray bytes = picture.isNull() ? QByteArray() : encoded(picture, target.format);
    if (bytes.isEmpty()) {
        return QStringLiteral("图片无法编码");
    }
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return {};
}

}  // namespace moxilo::exporting
