#pragma once
// WebP pictures through libwebp: a still decoded whole, an animation as its first frame on
// its canvas. The size is read from the headers first, so a picture past the memory bound
// is refused before anything is allocated for it.

#include <QImage>

#include <span>

namespace moxilo::pictures {

// A null image for bytes libwebp cannot decode, or a picture whose pixels would take more
// than `limitBytes`.
QImage decodeWebp(std::span<const char> bytes, qsizetype limitBytes);

}  // namespace moxilo::pictures
