#pragma once
// Colour reduction of one frame's pixels to a palette of at most 256 colours.

#include <gif_lib.h>

#include <QRgb>

#include <span>
#include <vector>

namespace moxilo::animation {

struct ReducedColours {
    std::vector<QRgb> palette;          // at most the colours asked for
    std::vector<GifPixelType> indices;  // one per pixel, into palette
};

// Pixels of at most `maxColours` (1 to 256) distinct colours keep them exactly. More get a
// median cut over their own 8-bit values (giflib's GifQuantizeBuffer works on 5-bit cells
// and leaves photos about 6 dB worse), refined by a few k-means steps, and each pixel the
// nearest colour of it.
ReducedColours reduceColours(std::span<const QRgb> pixels, int maxColours);

}  // namespace moxilo::animation
