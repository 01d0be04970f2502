#include "palette_quantizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace moxilo::animation {
namespace {

constexpr int kRefinements = 5;
constexpr int kChannelValues = 256;

using Weighted = ColourReducer::Weighted;
using Box = ColourReducer::Box;
using PaletteEntry = ColourReducer::PaletteEntry;

std::uint32_t hashOf(QRgb colour, int bits) {
    return ((colour & RGB_MASK) * 2654435761U) >> (32 - bits);
}

// An open-addressing set of at most 256 colours, each with its palette index.
class ColourIndex {
public:
    // The colour's index, added when new; none once more than `maxColours` are seen.
    std::optional<GifPixelType> indexOf(QRgb colour, std::vector<QRgb>& palette, int maxColours) {
        for (std::uint32_t slot = hashOf(colour, kSlotBits);; slot = (slot + 1) % kSlots) {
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
    static constexpr int kSlotBits = 10;
    static constexpr std::uint32_t kSlots = 1U << kSlotBits;  // four times the most colours kept
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    std::array<std::uint16_t, kSlots> slots_ = filled();

    static std::array<std::uint16_t, kSlots> filled() {
        std::array<std::uint16_t, kSlots> slots{};
        slots.fill(kEmpty);
        return slots;
    }
};

Box boxOver(const std::vector<Weighted>& colours, std::size_t begin, std::size_t end) {
    Box box{begin, end};
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint64_t count = colours[i].count;
        box.weight += count;
        for (int c = 0; c < 3; ++c) {
            const auto value = static_cast<std::uint64_t>(colours[i].channels[c]);
            box.sum[c] += count * value;
            box.squares[c] += count * value * value;
        }
    }
    return box;
}

// `whole` less `part`, both over the same colours.
Box boxBeside(const Box& whole, const Box& part, std::size_t begin, std::size_t end) {
    Box rest{begin, end, whole.weight - part.weight};
    for (int c = 0; c < 3; ++c) {
        rest.sum[c] = whole.sum[c] - part.sum[c];
        rest.squares[c] = whole.squares[c] - part.squares[c];
    }
    return rest;
}

// The palette colour nearest each colour: the palette sorted by green, searched outwards
// from the colour's green until green alone is further than the best found. A guess (the
// colour's palette colour before) bounds the search from the start, and ends it at once
// when the colour lies within half the way from the guess to the palette colour nearest it.
class NearestColour {
public:
    NearestColour(const std::vector<QRgb>& palette, std::vector<PaletteEntry>& byGreen)
        : entries_(byGreen) {
        entries_.clear();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            entries_.push_back({qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]),
                                static_cast<GifPixelType>(i)});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const PaletteEntry& a, const PaletteEntry& b) {
                      return a.green != b.green ? a.green < b.green : a.index < b.index;
                  });
        std::size_t at = 0;
        for (int green = 0; green < kChannelValues; ++green) {
            while (at < entries_.size() && entries_[at].green < green) {
                ++at;
            }
            startAt_[green] = static_cast<std::uint16_t>(at);
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            positionOf_[entries_[i].index] = static_cast<std::uint16_t>(i);
            // The nearest other entry, searched outwards in green order as colours are.
            int gap = std::numeric_limits<int>::max();
            const auto closer = [&](std::size_t j) {
                const int dg = entries_[j].green - entries_[i].green;
                if (dg * dg >= gap) {
                    return false;
                }
                gap = std::min(gap, distance(entries_[i], entries_[j].red, entries_[j].green,
                                             entries_[j].blue));
                return true;
            };
            for (std::size_t up = i + 1; up < entries_.size() && closer(up); ++up) {
            }
            for (std::size_t down = i; down > 0 && closer(down - 1); --down) {
            }
            quarterGap_[i] = gap / 4;
        }
    }

    GifPixelType of(const std::array<int, 3>& colour, GifPixelType guess) const {
        const std::size_t guessAt = positionOf_[guess];
        int best = distance(entries_[guessAt], colour[0], colour[1], colour[2]);
        if (best <= quarterGap_[guessAt]) {
            return guess;
        }
        std::size_t bestAt = guessAt;
        const auto consider = [&](std::size_t at) {
            const int dg = entries_[at].green - colour[1];
            if (dg * dg >= best) {
                return false;
            }
            const int found = distance(entries_[at], colour[0], colour[1], colour[2]);
            if (found < best) {
                best = found;
                bestAt = at;
            }
            return true;
        };
        const std::size_t start = startAt_[colour[1]];
        for (std::size_t up = start; up < entries_.size() && consider(up); ++up) {
        }
        for (std::size_t down = start; down > 0 && consider(down - 1); --down) {
        }
        return entries_[bestAt].index;
    }

private:
    static int distance(const PaletteEntry& entry, int red, int green, int blue) {
        const int dr = entry.red - red;
        const int dg = entry.green - green;
        const int db = entry.blue - blue;
        return dr * dr + dg * dg + db * db;
    }

    std::vector<PaletteEntry>& entries_;
    std::array<std::uint16_t, kChannelValues> startAt_{};  // the first entry of each green or more
    std::array<std::uint16_t, 256> positionOf_{};          // by palette index
    std::array<int, 256> quarterGap_{};                    // by position
};

}  // namespace

double Box::errorAlong(int channel) const {
    const auto total = static_cast<double>(sum[channel]);
    return static_cast<double>(squares[channel]) - total * total / static_cast<double>(weight);
}

double Box::error() const {
    return errorAlong(0) + errorAlong(1) + errorAlong(2);
}

void Box::prioritise() {
    priority = end - begin > 1 ? error() : -1;
}

QRgb Box::mean() const {
    const auto channel = [&](int c) { return static_cast<int>((sum[c] + weight / 2) / weight); };
    return qRgb(channel(0), channel(1), channel(2));
}

const ReducedColours& ColourReducer::reduce(std::span<const QRgb> pixels, int maxColours) {
    if (!keptExactly(pixels, maxColours)) {
        countDistinct(pixels);
        cutMedians(maxColours);
        refine();
        mapPixels();
    }
    return reduced_;
}

bool ColourReducer::keptExactly(std::span<const QRgb> pixels, int maxColours) {
    reduced_.palette.clear();
    reduced_.indices.resize(pixels.size());
    ColourIndex index;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::optional<GifPixelType> found =
            index.indexOf(pixels[i], reduced_.palette, maxColours);
        if (!found) {
            return false;
        }
        reduced_.indices[i] = *found;
    }
    return true;
}

// The distinct colours in the order they first appear, and each pixel's.
void ColourReducer::countDistinct(std::span<const QRgb> pixels) {
    const int bits = std::max(8, static_cast<int>(std::bit_width(pixels.size() * 2)));
    slots_.assign(std::size_t{1} << bits, 0);
    const std::uint32_t mask = (1U << bits) - 1;
    distinctColours_.clear();
    distinct_.clear();
    idOfPixel_.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const QRgb colour = pixels[i] & RGB_MASK;
        std::uint32_t slot = hashOf(colour, bits);
        while (slots_[slot] != 0 && distinctColours_[slots_[slot] - 1] != colour) {
            slot = (slot + 1) & mask;
        }
        if (slots_[slot] == 0) {
            const auto id = static_cast<std::uint32_t>(distinct_.size());
            distinctColours_.push_back(colour);
            distinct_.push_back({{qRed(colour), qGreen(colour), qBlue(colour)}, 0, id});
            slots_[slot] = id + 1;
        }
        const std::uint32_t id = slots_[slot] - 1;
        ++distinct_[id].count;
        idOfPixel_[i] = id;
    }
}

// Median cut on the colours' own values: the box with the largest squared error is cut
// across its widest-spread channel where half its pixels lie on each side.
void ColourReducer::cutMedians(int maxColours) {
    cut_ = distinct_;
    boxes_.clear();
    boxes_.push_back(boxOver(cut_, 0, cut_.size()));
    boxes_.back().prioritise();
    while (static_cast<int>(boxes_.size()) < maxColours) {
        const auto worst =
            std::max_element(boxes_.begin(), boxes_.end(),
                             [](const Box& a, const Box& b) { return a.priority < b.priority; });
        if (worst->end - worst->begin < 2) {
            break;
        }
        const Box box = *worst;
        // The weight at each value of each channel; the cut goes across the channel of the
        // largest error among those that hold two values at least, where half is reached,
        // below its largest value so that both halves hold colours.
        std::array<std::array<std::uint64_t, kChannelValues>, 3> weightAt{};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) {
                weightAt[c][cut_[i].channels[c]] += cut_[i].count;
            }
        }
        std::array<int, 3> lowest{};
        std::array<int, 3> highest{};
        int channel = -1;
        for (int c = 0; c < 3; ++c) {
            const auto& weights = weightAt[c];
            lowest[c] = static_cast<int>(std::find_if(weights.begin(), weights.end(),
                                                      [](std::uint64_t w) { return w > 0; }) -
                                         weights.begin());
            highest[c] = kChannelValues - 1 -
                         static_cast<int>(std::find_if(weights.rbegin(), weights.rend(),
                                                       [](std::uint64_t w) { return w > 0; }) -
                                          weights.rbegin());
            if (highest[c] > lowest[c] &&
                (channel < 0 || box.errorAlong(c) > box.errorAlong(channel))) {
                channel = c;
            }
        }
        const auto& weights = weightAt[channel];
        int cutValue = lowest[channel];
        for (std::uint64_t below = weights[cutValue];
             cutValue < highest[channel] - 1 && 2 * below < box.weight;
             below += weights[cutValue]) {
            ++cutValue;
        }
        const auto first = cut_.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = cut_.begin() + static_cast<std::ptrdiff_t>(box.end);
        const auto middle = std::partition(first, last, [&](const Weighted& colour) {
            return colour.channels[channel] <= cutValue;
        });
        const auto cut = static_cast<std::size_t>(middle - cut_.begin());
        *worst = boxOver(cut_, box.begin, cut);
        worst->prioritise();
        boxes_.push_back(boxBeside(box, *worst, cut, box.end));
        boxes_.back().prioritise();
    }
    reduced_.palette.clear();
    nearestOf_.resize(distinct_.size());
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
        reduced_.palette.push_back(boxes_[b].mean());
        for (std::size_t i = boxes_[b].begin; i < boxes_[b].end; ++i) {
            nearestOf_[cut_[i].id] = static_cast<GifPixelType>(b);
        }
    }
}

// k-means steps: each colour goes to its nearest palette colour, each palette colour moves
// to the mean of the colours it took.
void ColourReducer::refine() {
    settled_ = false;
    for (int step = 0; step < kRefinements && !settled_; ++step) {
        const NearestColour nearest(reduced_.palette, byGreen_);
        boxes_.assign(reduced_.palette.size(), Box{});
        for (const Weighted& colour : distinct_) {
            GifPixelType& index = nearestOf_[colour.id];
            index = nearest.of(colour.channels, index);
            Box& sum = boxes_[index];
            sum.weight += colour.count;
            for (int c = 0; c < 3; ++c) {
                sum.sum[c] +=
                    std::uint64_t{colour.count} * static_cast<std::uint64_t>(colour.channels[c]);
            }
        }
        // Once no palette colour moves, every colour already has its nearest.
        settled_ = true;
        for (std::size_t i = 0; i < reduced_.palette.size(); ++i) {
            if (boxes_[i].weight > 0 && reduced_.palette[i] != boxes_[i].mean()) {
                reduced_.palette[i] = boxes_[i].mean();
                settled_ = false;
            }
        }
    }
}

// Each distinct colour's index once, then each pixel's through its colour.
void ColourReducer::mapPixels() {
    if (!settled_) {
        const NearestColour nearest(reduced_.palette, byGreen_);
        for (const Weighted& colour : distinct_) {
            nearestOf_[colour.id] = nearest.of(colour.channels, nearestOf_[colour.id]);
        }
    }
    reduced_.indices.resize(idOfPixel_.size());
    std::transform(idOfPixel_.begin(), idOfPixel_.end(), reduced_.indices.begin(),
                   [this](std::uint32_t id) { return nearestOf_[id]; });
}

}  // namespace moxilo::animation
