#pragma once
// A picture the user brings (a file, the clipboard, a drop), read with the
// limits faces are read with: only PNG, JPEG, GIF and BMP, recognised from
// their first bytes, and a bounded decode. A picture that cannot be read
// comes with the reason, in words for the user. An offer (the clipboard's,
// a drop's) is taken on the thread that owns it; the reading and decoding
// can then run on any thread.

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

class QMimeData;

namespace moxilo::catalogue {

// No picture file the program reads is larger.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{64} * 1024 * 1024;

struct UserPicture {
    QImage picture;   // null when it could not be read
    QString failure;  // why, when it could not
};

UserPicture readPictureBytes(std::span<const char> bytes);
UserPicture readPictureFile(const QString& path);

// Where a picture is to be read from: its bytes, a picture already decoded in
// this program, a local file; or why there is none.
struct PictureFile {
    QString path;
};
struct NoPicture {
    QString why;
};
using PictureSource = std::variant<QByteArray, QImage, PictureFile, NoPicture>;

// The first picture offered as image bytes (PNG, JPEG, GIF, BMP), else an
// image already decoded in this program, else the first local file among its
// addresses. Copies nothing large: the bytes and the image are shared.
PictureSource pictureSourceOf(const QMimeData& offer);
UserPicture readPicture(const PictureSource& source);

}  // namespace moxilo::catalogue
