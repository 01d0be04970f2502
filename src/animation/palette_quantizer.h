#pragma once
// Colour reduction of one frame's pixels to a palette of at most 256 colours.

#include <gif_lib.h>

#include <QRgb>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace moxilo::animation {

struct ReducedColours {
    std::vector<QRgb> palette;          // at most the colours asked for
    std::vector<GifPixelType> indices;  // one per pixel, into palette
};

// Reduces frame after frame; what it needs for one frame it keeps for the next, so a long
// export allocates nothing per frame once the largest frame has been seen.
//
// Pixels of at most `maxColours` (1 to 256) distinct colours keep them exactly. More get a
// median cut over their own 8-bit values (giflib's GifQuantizeBuffer works on 5-bit cells
// and leaves photos about 6 dB worse), refined by a few k-means steps, and each pixel the
// nearest colour of it. The result depends only on the pixels.
class ColourReducer {
public:
    // Valid until the next call.
    const ReducedColours& reduce(std::span<const QRgb> pixels, int maxColours);

    // A distinct colour of the pixels, how many pixels have it, and where it stood among
    // the distinct colours before the median cut reordered them.
    struct Weighted {
        std::array<int, 3> channels;
        std::uint32_t count;
        std::uint32_t id;
    };

    // A run of the reordered distinct colours that one palette colour stands for, with the
    // sums giving its mean and its squared error along each channel (whole numbers, so the
    // same however they are added up).
    struct Box {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::uint64_t weight = 0;
        std::array<std::uint64_t, 3> sum{};
        std::array<std::uint64_t, 3> squares{};

        double priority = -1;  // its error when it can be cut, else -1

        double errorAlong(int channel) const;
        double error() const;
        void prioritise();
        QRgb mean() const;
    };

    // A palette colour, for the nearest-colour search.
    struct PaletteEntry {
        int red;
        int green;
        int blue;
        GifPixelType index;
    };

private:
    bool keptExactly(std::span<const QRgb> pixels, int maxColours);
    void countDistinct(std::span<const QRgb> pixels);
    void cutMedians(int maxColours);
    void refine();
    void mapPixels();

    ReducedColours reduced_;
    std::vector<std::uint32_t> slots_;      // hash of colour to distinct id + 1; 0 is empty
    std::vector<QRgb> distinctColours_;     // by distinct id
    std::vector<Weighted> distinct_;        // by distinct id
    std::vector<Weighted> cut_;             // the same, reordered by the median cut
    std::vector<std::uint32_t> idOfPixel_;  // each pixel's distinct id
    std::vector<GifPixelType> nearestOf_;   // each distinct colour's palette index
    std::vector<Box> boxes_;
    std::vector<PaletteEntry> byGreen_;  // the palette sorted by green
    bool settled_ = false;               // the k-means steps ended with nothing moving
};

}  // namespace moxilo::animation
