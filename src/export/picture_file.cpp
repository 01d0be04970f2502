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

// Forbidden on common file systems and in URLs dragged out, or a folder separator.
bool unfitForFileName(char16_t unit) {
    constexpr std::u16string_view kReserved = u"/\\:*?\"<>|";
    return kReserved.find(unit) != std::u16string_view::npos;
}

// Characters that show as nothing or turn the text around: kept, they would
// hide or disguise what the name says (an override shows "gnp.exe" as "exe.png").
bool invisibleInName(char16_t unit) {
    const QChar::Category category = QChar::category(char32_t{unit});
    return category == QChar::Other_Format ||  // zero-width, bidi controls, U+FEFF
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
           unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);  // C0, DEL and C1 controls
}

bool trimmedAtEnds(char16_t unit) {
    return unit == u' ' || unit == u'.' || unit == u'\u3000' || unit == u'_';
}

// A name starting with "-" reads as an option to command-line tools.
bool trimmedAtStart(char16_t unit) {
    return trimmedAtEnds(unit) || unit == u'-';
}

// The names of devices that a file of that name (any extension) opens instead
// of a file on Windows file systems.
bool deviceName(std::u16string_view stem) {
    constexpr std::array<std::u16string_view, 4> kDevices{u"CON", u"PRN", u"AUX", u"NUL"};
    constexpr std::array<std::u16string_view, 2> kNumberedDevices{u"COM", u"LPT"};
    const QStringView name(stem);
    const auto is = [&](std::u16string_view device) {
        return name.compare(QStringView(device), Qt::CaseInsensitive) == 0;
    };
    const auto isNumbered = [&](std::u16string_view device) {
        return name.size() == 4 &&
               name.first(3).compare(QStringView(device), Qt::CaseInsensitive) == 0 &&
               name[3] >= u'1' && name[3] <= u'9';
    };
    return std::ranges::any_of(kDevices, is) || std::ranges::any_of(kNumberedDevices, isNumbered);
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
    std::erase_if(stem, invisibleInName);
    std::ranges::replace_if(stem, unfitForFileName, u'_');
    stem.erase(stem.begin(), std::ranges::find_if_not(stem, trimmedAtStart));
    if (stem.size() > kMaxPictureStemUnits) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = isHighSurrogate(stem[kMaxPictureStemUnits - 1]);
        stem.resize(kMaxPictureStemUnits - (splitsPair ? 1 : 0));
    }
    // After the cut, which may end the name in a blank or a dot.
    while (!stem.empty() && trimmedAtEnds(stem.back())) {
        stem.pop_back();
    }
    if (deviceName(stem)) {
        stem.push_back(u'_');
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
    return saveBytes(target.path, bytes);
}

QString saveBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return {};
}

}  // namespace moxilo::exporting
