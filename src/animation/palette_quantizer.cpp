#include "palette_quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace moxilo::animation {
namespace {

constexpr int kRefinements = 3;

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

// A distinct colour of the pixels and how many pixels have it.
struct Weighted {
    std::array<int, 3> channels;
    std::uint32_t count;
};

std::vector<QRgb> sortedColours(std::span<const QRgb> pixels) {
    std::vector<QRgb> colours(pixels.size());
    std::transform(pixels.begin(), pixels.end(), colours.begin(),
                   [](QRgb pixel) { return pixel & RGB_MASK; });
    std::sort(colours.begin(), colours.end());
    return colours;
}

// The distinct colours of `sorted`, in its order, with their counts.
std::vector<Weighted> distinctColours(const std::vector<QRgb>& sorted) {
    std::vector<Weighted> distinct;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end < sorted.size() && sorted[end] == sorted[i]) {
            ++end;
        }
        const QRgb colour = sorted[i];
        distinct.push_back(
            {{qRed(colour), qGreen(colour), qBlue(colour)}, static_cast<std::uint32_t>(end - i)});
        i = end;
    }
    return distinct;
}

// A run of distinct colours that one palette colour stands for, with the sums giving its
// mean and its squared error along each channel.
struct Box {
    std::size_t begin;
    std::size_t end;
    double weight = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> squares{};

    double errorAlong(int channel) const {
        return squares[channel] - sum[channel] * sum[channel] / weight;
    }
    double error() const { return errorAlong(0) + errorAlong(1) + errorAlong(2); }
    QRgb mean() const {
        const auto channel = [&](int c) {
            return std::clamp(static_cast<int>(std::lround(sum[c] / weight)), 0, 255);
        };
        return qRgb(channel(0), channel(1), channel(2));
    }
};

Box boxOver(const std::vector<Weighted>& colours, std::size_t begin, std::size_t end) {
    Box box{begin, end};
    for (std::size_t i = begin; i < end; ++i) {
        const double count = colours[i].count;
        box.weight += count;
        for (int c = 0; c < 3; ++c) {
            const double value = colours[i].channels[c];
            box.sum[c] += count * value;
            box.squares[c] += count * value * value;
        }
    }
    return box;
}

// Median cut on the colours' own values: the box with the largest squared error is cut
// across its widest-spread channel where half its pixels lie on each side.
std::vector<QRgb> medianCutPalette(std::vector<Weighted> colours, int maxColours) {
    std::vector<Box> boxes = {boxOver(colours, 0, colours.size())};
    while (static_cast<int>(boxes.size()) < maxColours) {
        const auto worst =
            std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
                return (a.end - a.begin > 1 ? a.error() : -1) <
                       (b.end - b.begin > 1 ? b.error() : -1);
            });
        if (worst->end - worst->begin < 2) {
            break;
        }
        const Box box = *worst;
        int channel = 0;
        for (int c = 1; c < 3; ++c) {
            channel = box.errorAlong(c) > box.errorAlong(channel) ? c : channel;
        }
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [channel](const Weighted& a, const Weighted& b) {
            return a.channels[channel] < b.channels[channel];
        });
        double below = 0;
        std::size_t cut = box.begin + 1;
        while (cut < box.end - 1 && below + colours[cut - 1].count < box.weight / 2) {
            below += colours[cut - 1].count;
            ++cut;
        }
        *worst = boxOver(colours, box.begin, cut);
        boxes.push_back(boxOver(colours, cut, box.end));
    }
    std::vector<QRgb> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) {
        palette.push_back(box.mean());
    }
    return palette;
}

// The palette colour nearest each colour: the palette sorted by green, searched outwards
// from the colour's green until green alone is further than the best found.
class NearestColour {
public:
    explicit NearestColour(const std::vector<QRgb>& palette) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            entries_.push_back({qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]),
                                static_cast<GifPixelType>(i)});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.green < b.green; });
    }

    GifPixelType of(const std::array<int, 3>& colour) const {
        const auto start =
            std::lower_bound(entries_.begin(), entries_.end(), colour[1],
                             [](const Entry& entry, int green) { return entry.green < green; });
        int best = std::numeric_limits<int>::max();
        GifPixelType index = 0;
        const auto consider = [&](const Entry& entry) {
            const int dr = entry.red - colour[0];
            const int dg = entry.green - colour[1];
            const int db = entry.blue - colour[2];
            if (dg * dg >= best) {
                return false;
            }
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                index = entry.index;
            }
            return true;
        };
        for (auto up = start; up != entries_.end() && consider(*up); ++up) {
        }
        for (auto down = start; down != entries_.begin() && consider(*(down - 1)); --down) {
        }
        return index;
    }

private:
    struct Entry {
        int red, green, blue;
        GifPixelType index;
    };
    std::vector<Entry> entries_;
};

// k-means steps: each colour goes to its nearest palette colour, each palette colour moves
// to the mean of the colours it took.
void refine(const std::vector<Weighted>& colours, std::vector<QRgb>& palette) {
    for (int step = 0; step < kRefinements; ++step) {
        const NearestColour nearest(palette);
        std::vector<Box> sums(palette.size(), Box{0, 0});
        for (const Weighted& colour : colours) {
            Box& sum = sums[nearest.of(colour.channels)];
            const double count = colour.count;
            sum.weight += count;
            for (int c = 0; c < 3; ++c) {
                sum.sum[c] += count * colour.channels[c];
            }
        }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (sums[i].weight > 0) {
                palette[i] = sums[i].mean();
            }
        }
    }
}

ReducedColours quantized(std::span<const QRgb> pixels, int maxColours) {
    const std::vector<QRgb> sorted = sortedColours(pixels);
    const std::vector<Weighted> distinct = distinctColours(sorted);
    ReducedColours reduced;
    reduced.palette = medianCutPalette(distinct, maxColours);
    refine(distinct, reduced.palette);
    // Each distinct colour's index once, then each pixel's through its colour.
    const NearestColour nearest(reduced.palette);
    std::vector<QRgb> values;
    std::vector<GifPixelType> indexOfValue;
    values.reserve(distinct.size());
    indexOfValue.reserve(distinct.size());
    for (const Weighted& colour : distinct) {
        values.push_back(qRgb(colour.channels[0], colour.channels[1], colour.channels[2]) &
                         RGB_MASK);
        indexOfValue.push_back(nearest.of(colour.channels));
    }
    reduced.indices.reserve(pixels.size());
    for (const QRgb pixel : pixels) {
        const auto at = std::lower_bound(values.begin(), values.end(), pixel & RGB_MASK);
        reduced.indices.push_back(indexOfValue[static_cast<std::size_t>(at - values.begin())]);
    }
    return reduced;
}

}  // namespace

ReducedColours reduceColours(std::span<const QRgb> pixels, int maxColours) {
    std::optional<ReducedColours> exact = exactColours(pixels, maxColours);
    return exact ? std::move(*exact) : quantized(pixels, maxColours);
}

}  // namespace moxilo::animation
