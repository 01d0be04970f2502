/*
 * Blurs a grid of packed 32-bit pixels in place with a box filter. Each pass runs along every row
 * and then down every column. Each of the four 8-bit channels is averaged on its own. blurLine
 * keeps running sums over a sliding window, so a pixel costs the same work whatever the radius.
 */
#include "moxilo/captions/box_blur.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace moxilo::captions {
namespace {

// Bit offsets of the four 8-bit channels within a pixel.
constexpr std::array<unsigned, 4> kChannelShifts{0, 8, 16, 24};
constexpr std::uint32_t kChannelMask = 0xFFU;

// One pass along `count` pixels `step` apart from `first`, through `line` (a
// copy of the originals, since each mean needs the unblurred neighbours).
void blurLine(std::uint32_t* first, std::ptrdiff_t step, int count, int radius,
              std::vector<std::uint32_t>& line) {
    for (int i = 0; i < count; ++i) {
        line[static_cast<std::size_t>(i)] = first[i * step];
    }
    // Neighbours outside the line add nothing, but the divisor stays the full window, so edges
    // fade toward zero. With radius 1, a first pixel of 90 beside another 90 gives (180 + 1) / 3 =
    // 60.
    const auto window = static_cast<std::uint32_t>(2 * radius + 1);
    std::array<std::uint32_t, 4> sums{};
    const auto add = [&](int index, bool adding) {
        if (index < 0 || index >= count) {
            return;
        }
        const std::uint32_t pixel = line[static_cast<std::size_t>(index)];
        for (std::size_t channel = 0; channel < sums.size(); ++channel) {
            const std::uint32_t value = (pixel >> kChannelShifts[channel]) & kChannelMask;
            // Only pixels that were added earlier are taken away, so the unsigned sums never wrap
            // below zero.
            sums[channel] = adding ? sums[channel] + value : sums[channel] - value;
        }
    };
    // The sums start with the first radius pixels. Each step then adds the pixel entering at i +
    // radius and, after writing, drops the one leaving at i − radius, which keeps the window
    // centred on i.
    for (int i = 0; i < radius; ++i) {
        add(i, true);
    }
    for (int i = 0; i < count; ++i) {
        add(i + radius, true);
        std::uint32_t mean = 0;
        for (std::size_t channel = 0; channel < sums.size(); ++channel) {
            // Adding half the window rounds to the nearest value. A sum is at most 255 times the
            // window, so each mean stays within its 8 bits.
            mean |= ((sums[channel] + window / 2) / window) << kChannelShifts[channel];
        }
        first[i * step] = mean;
        add(i - radius, false);
    }
}

}  // namespace

void boxBlur(const PixelGrid& grid, int radius, int passes) {
    // Nothing is done for a radius or pass count below 1, an empty grid, rows narrower than the
    // width, or a buffer shorter than stride × (height − 1) + width. The last row needs no padding
    // after its pixels.
    if (radius < 1 || passes < 1 || grid.width < 1 || grid.height < 1 || grid.stride < grid.width ||
        grid.pixels.size() <
            static_cast<std::size_t>(grid.stride) * static_cast<std::size_t>(grid.height - 1) +
                static_cast<std::size_t>(grid.width)) {
        return;
    }
    // One scratch line, long enough for either direction, is reused by every call.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(grid.width, grid.height)));
    std::uint32_t* origin = grid.pixels.data();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < grid.height; ++y) {
            blurLine(origin + static_cast<std::ptrdiff_t>(y) * grid.stride, 1, grid.width, radius,
                     line);
        }
        for (int x = 0; x < grid.width; ++x) {
            // Columns step by the stride through the pixels the row pass has just written.
            blurLine(origin + x, grid.stride, grid.height, radius, line);
        }
    }
}

}  // namespace moxilo::captions
