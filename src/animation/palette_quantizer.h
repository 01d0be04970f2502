#pragma once
// Colour reduction of one frame's pixels to a palette of at most 256 colours.

#include <gif_lib.h>

#include <QRgb>

#include <optional>
#include <span>
#include <vector>

namespace moxilo::animation {

struct ReducedColours {
    std::vector<QRgb> palette;          // at most the colours asked for
    std::vector<GifPixelType> indices;  // one per pixel, into palette
};

// Pixels of at most `maxColours` (1 to 256) distinct colours keep them exactly. More are cut
// by giflib's median cut, whose palette is then moved to the mean of the pixels each colour
// stands for (giflib's own colours sit at the low corner of its 5-bit cells).
// None when giflib could not allocate its work space.
std::optional<ReducedColours> reduceColours(std::span<const QRgb> pixels, int maxColours);

}  // namespace moxilo::animation
