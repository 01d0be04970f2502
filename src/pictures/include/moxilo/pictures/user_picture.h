#pragma once
// A picture the user brings (a file, the clipboard, a drop), read with the
// limits faces are read with: only PNG, JPEG, GIF, BMP and WebP, recognised from
// their first bytes, and a bounded decode. A picture that cannot be read
// comes with the reason, in words for the user. An offer (the clipboard's,
// a drop's) is taken on the thread that owns it, only as a copy of bytes or a
// file's path; the reading and decoding then run on any thread. A file is
// opened once without waiting and checked as opened, so a path that names a
// pipe or a device, or is swapped for one, cannot hold a reading thread.

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

class QMimeData;

namespace moxilo::pictures {

// No picture file the program reads is larger.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{64} * 1024 * 1024;

struct UserPicture {
    QImage picture;   // null when it could not be read
    QString failure;  // why, when it could not
    // The bytes it was decoded from (shared, not copied), kept by readPicture and
    // readPictureFile so that an animated GIF or WebP can play from them.
    QByteArray bytes;
};

UserPicture readPictureBytes(std::span<const char> bytes);
UserPicture readPictureFile(const QString& path);

// Where a picture is to be read from: its bytes, a local file, an address on the
// web (which must be downloaded first); or why there is none.
struct PictureFile {
    QString path;
};
struct WebAddress {
    QString url;  // absolute http:// or https://, percent-encoded
};
struct NoPicture {
    QString why;
};
using PictureSource = std::variant<QByteArray, PictureFile, WebAddress, NoPicture>;

// Whether the offer may hold a picture (an image type, addresses or a piece of a
// page), from its types alone: nothing of its contents is asked for. A drop is taken in on
// this, then read or refused with the reason.
bool offersPicture(const QMimeData& offer);

// The first picture offered as bytes of PNG, JPEG, GIF, BMP or WebP, else the
// picture its addresses lead to (addressedPicture). An offer only of other image
// types (which Qt would decode, through any plugin, when asked for an image) is
// refused with the reason: nothing here asks it for an image. Copies nothing
// large: the bytes are shared.
PictureSource pictureSourceOf(const QMimeData& offer);
// Reads bytes and files; a web address is refused here, where nothing downloads.
UserPicture readPicture(const PictureSource& source);

}  // namespace moxilo::pictures
