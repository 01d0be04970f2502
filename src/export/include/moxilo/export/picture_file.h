#pragma once
// Saving the composed picture to a file: the name offered for it, the format
// its name asks for, and the writing itself.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace moxilo::exporting {

enum class PictureFileFormat { png, jpeg, bmp };

// A file name (without folder or extension) made from a face's title:
// invisible characters (zero-width, bidi controls, line separators, C1
// controls) go, the characters no file name can hold become "_", blanks and
// dots at both ends and dashes at the start go, an overlong title is cut, and
// a device name (CON, COM1 ...) gets "_" added; an empty result gives
// kDefaultPictureName.
std::u16string pictureFileStem(std::u16string_view title);
inline constexpr std::u16string_view kDefaultPictureName = u"表情";
inline constexpr std::size_t kMaxPictureStemUnits = 80;

// The extension (without the dot) a format's files get.
std::string_view extensionOf(PictureFileFormat format);

struct PictureFileTarget {
    QString path;
    PictureFileFormat format;
};
// A path with a known extension (any letter case) keeps it and is written in
// that format; any other path gets `chosen`'s extension added.
PictureFileTarget pictureFileTarget(const QString& path, PictureFileFormat chosen);

// Writes `bytes` as the file at `path`, replacing it only once all of them are
// written. An empty text on success, else why the file could not be written.
QString saveBytes(const QString& path, const QByteArray& bytes);

// Writes the picture, replacing the file only once the whole picture is
// written. BMP files hold the clipboard's 24-bit BMP bytes. An empty text on
// success, else why the file could not be written.
QString savePicture(const QImage& picture, const PictureFileTarget& target);

}  // namespace moxilo::exporting
