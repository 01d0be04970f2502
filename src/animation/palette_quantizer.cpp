#include "palette_quantizer.h"

#include <array>
#include <cstdint>

namespace moxilo::animation {
namespace {

// An open-addressing set of at most 256 colours, each with its palette index.
class ColourIndex {
public:
    // The colour's index, added when new; none once more than `maxColours` are seen.
    std::optional<GifPixelType> indexOf(QRgb colour, std::vector<QRgb>& palette, int maxColours) {
        for (std::uint32_t slot = hash(colour);; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == kEmpty) {
                if (static_cast<int>(palette.size()) == maxColours) {
                    return std::nullopt;
                }
                slots_[slot] = static_cast<std::uint16_t>(palette.size());
                palette.push_back(colour);
                return static_cast<GifPixelType>(palette.size() - 1);
            }
            if (palette[slots_[slot]] == colour) {
                return static_cast<GifPixelType>(slots_[slot]);
            }
        }
    }

private:
    static constexpr std::uint32_t kSlots = 1024;  // four times the most colours kept
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    static std::uint32_t hash(QRgb colour) { return ((colour & 0xFFFFFFU) * 2654435761U) >> 22U; }

    std::array<std::uint16_t, kSlots> slots_ = filled();

    static std::array<std::uint16_t, kSlots> filled() {
        std::array<std::uint16_t, kSlots> slots{};
        slots.fill(kEmpty);
        return slots;
    }
};

std::optional<ReducedColours> exactColours(std::span<const QRgb> pixels, int maxColours) {
    ReducedColours reduced;
    reduced.indices.reserve(pixels.size());
    ColourIndex index;
    for (const QRgb pixel : pixels) {
        const std::optional<GifPixelType> found = index.indexOf(pixel, reduced.palette, maxColours);
        if (!found) {
            return std::nullopt;
        }
        reduced.indices.push_back(*found);
    }
    return reduced;
}

// Each palette colour becomes the mean of the pixels given its index.
void moveToMeans(std::span<const QRgb> pixels, ReducedColours& reduced) {
    struct Sum {
        std::uint64_t red = 0, green = 0, blue = 0, count = 0;
    };
    std::vector<Sum> sums(reduced.palette.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        Sum& sum = sums[reduced.indices[i]];
        sum.red += qRed(pixels[i]);
        sum.green += qGreen(pixels[i]);
        sum.blue += qBlue(pixels[i]);
        ++sum.count;
    }
    for (std::size_t colour = 0; colour < sums.size(); ++colour) {
        const Sum& sum = sums[colour];
        if (sum.count > 0) {
            const auto mean = [&](std::uint64_t total) {
                return static_cast<int>((total + sum.count / 2) / sum.count);
            };
            reduced.palette[colour] = qRgb(mean(sum.red), mean(sum.green), mean(sum.blue));
        }
    }
}

std::optional<ReducedColours> medianCut(std::span<const QRgb> pixels, int maxColours) {
    std::vector<GifByteType> red(pixels.size());
    std::vector<GifByteType> green(pixels.size());
    std::vector<GifByteType> blue(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        red[i] = static_cast<GifByteType>(qRed(pixels[i]));
        green[i] = static_cast<GifByteType>(qGreen(pixels[i]));
        blue[i] = static_cast<GifByteType>(qBlue(pixels[i]));
    }
    ReducedColours reduced;
    reduced.indices.resize(pixels.size());
    std::array<GifColorType, 256> colours{};
    int colourCount = maxColours;
    if (GifQuantizeBuffer(static_cast<unsigned>(pixels.size()), 1, &colourCount, red.data(),
                          green.data(), blue.data(), reduced.indices.data(),
                          colours.data()) == GIF_ERROR) {
        return std::nullopt;
    }
    for (int i = 0; i < colourCount && i < maxColours; ++i) {
        reduced.palette.push_back(qRgb(colours[i].Red, colours[i].Green, colours[i].Blue));
    }
    moveToMeans(pixels, reduced);
    return reduced;
}

}  // namespace

std::optional<ReducedColours> reduceColours(std::span<const QRgb> pixels, int maxColours) {
    std::optional<ReducedColours> exact = exactColours(pixels, maxColours);
    return exact ? std::move(exact) : medianCut(pixels, maxColours);
}

}  // namespace moxilo::animation
