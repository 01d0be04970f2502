#pragma once
// A box blur of premultiplied 32-bit pixels: each of the four bytes of a pixel
// becomes the mean of its neighbours within `radius` along the row, then along
// the column. Repeated passes approach a Gaussian blur at a cost linear in the
// pixel count, whatever the radius. Pixels beyond the edges count as
// transparent, so a shape near an edge fades instead of smearing.

#include <cstdint>
#include <span>

namespace moxilo::captions {

struct PixelGrid {
    std::span<std::uint32_t> pixels;  // rows of `stride` pixels, `width` of them used
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Does nothing for a radius below 1, no passes, or a grid whose span is too
// short for its rows.
void boxBlur(const PixelGrid& grid, int radius, int passes);

}  // namespace moxilo::captions
