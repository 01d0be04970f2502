#pragma once
// Turning downloaded bytes into a picture. Only the formats a site serves
// pictures in, and WebP, are decoded, recognised from their first bytes before
// any decoder sees them: whatever other image plugins are installed (TIFF,
// Qt's own WebP, PSD ...) never parse bytes from the network. WebP goes to
// libwebp, an animated one as its first frame. A decode is bounded in the
// memory it may take, so a small file that claims an enormous size is refused:
// the bound is set once for the process, by limitPictureMemory().

#include <QImage>

#include <optional>
#include <span>

namespace moxilo::pictures {

// Far above a 280 x 220 face, far below what would hurt.
inline constexpr int kPictureAllocationLimitMiB = 64;

enum class PictureFormat { jpeg, png, gif, bmp, webp };

// The format the bytes begin as (their magic number); nothing for any other.
std::optional<PictureFormat> pictureFormatOf(std::span<const char> bytes);

// Bounds the memory any decode may take. Qt keeps one value for the whole
// process, read by every thread: called once at start, before threads start.
void limitPictureMemory();

// A null image for bytes in no decoded format, a truncated picture, or one too
// large for the bound limitPictureMemory() set.
QImage decodePicture(std::span<const char> bytes);

}  // namespace moxilo::pictures
