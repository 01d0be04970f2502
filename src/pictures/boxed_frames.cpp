#include "moxilo/pictures/boxed_frames.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace moxilo::pictures {
namespace {

using AxisCoverage = BoxedFrames::AxisCoverage;

// A screen up to this many times the box each way is stretched whole when it changes: that
// costs under a millisecond, and its frames show exactly as stills of them would.
constexpr int kWholeStretchPerBoxSide = 2;

// Screen pixel i spans [i * boxLength, (i + 1) * boxLength) and box pixel d spans
// [d * screenLength, (d + 1) * screenLength) on one scale; a weight is their overlap.
AxisCoverage coverageOf(int screenLength, int boxLength) {
    AxisCoverage coverage{screenLength, boxLength, {}, {0}, {}};
    const std::int64_t screen = screenLength;
    const std::int64_t box = boxLength;
    for (std::int64_t d = 0; d < box; ++d) {
        const std::int64_t begin = d * screen;
        const std::int64_t end = begin + screen;
        const std::int64_t first = begin / box;
        coverage.first.push_back(static_cast<int>(first));
        for (std::int64_t i = first; i * box < end; ++i) {
            const std::int64_t overlap = std::min((i + 1) * box, end) - std::max(i * box, begin);
            coverage.weights.push_back(static_cast<std::uint32_t>(overlap));
        }
        coverage.weightStart.push_back(static_cast<int>(coverage.weights.size()));
    }
    return coverage;
}

// The box pixels covering any of the screen pixels from `begin` to before `end`.
std::pair<int, int> boxSpanOver(const AxisCoverage& coverage, int begin, int end) {
    const std::int64_t screen = coverage.screenLength;
    const std::int64_t box = coverage.boxLength;
    const std::int64_t first = std::int64_t{begin} * box / screen;
    const std::int64_t last = (std::int64_t{end} * box + screen - 1) / screen;
    return {static_cast<int>(std::clamp<std::int64_t>(first, 0, box)),
            static_cast<int>(std::clamp<std::int64_t>(last, 0, box))};
}

// Premultiplied channels may be averaged as they are.
constexpr std::array<int, 4> kChannelShifts = {24, 16, 8, 0};

// A weighted sum of pixels along one screen row, two channels to a 64-bit word (alpha and
// green, red and blue, 32 bits apart): the weights of a box pixel add up to the screen's
// width, so for any screen under 16 million pixels wide a channel's sum fits in its half.
struct PackedChannels {
    std::uint64_t alphaGreen = 0;
    std::uint64_t redBlue = 0;

    void add(std::uint64_t weight, QRgb pixel) {
        alphaGreen +=
            weight * (((std::uint64_t{pixel} & 0xFF000000U) << 8) | ((pixel >> 8) & 0xFFU));
        redBlue += weight * (((std::uint64_t{pixel} & 0x00FF0000U) << 16) | (pixel & 0xFFU));
    }
    // Adds the sums, weighted by their row, to the channels in kChannelShifts order.
    void addTo(std::array<std::uint64_t, 4>& sums, std::uint64_t rowWeight) const {
        constexpr std::uint64_t kLow = 0xFFFFFFFFU;
        sums[0] += rowWeight * (alphaGreen >> 32);
        sums[1] += rowWeight * (redBlue >> 32);
        sums[2] += rowWeight * (alphaGreen & kLow);
        sums[3] += rowWeight * (redBlue & kLow);
    }
};

// The weighted sums of one screen row under each box column from `firstColumn` on.
void sumRow(const QImage& frame, int screenY, int firstColumn, const AxisCoverage& across,
            std::span<PackedChannels> rowSums) {
    const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(screenY));
    for (std::size_t column = 0; column < rowSums.size(); ++column) {
        const int x = firstColumn + static_cast<int>(column);
        const QRgb* pixel = line + across.first[x];
        PackedChannels row;
        for (int j = across.weightStart[x]; j < across.weightStart[x + 1]; ++j) {
            row.add(across.weights[j], *pixel++);
        }
        rowSums[column] = row;
    }
}

// sum / divisor rounded to the nearest, for many sums over one divisor: a double's reciprocal
// comes within one of it and a multiplication back makes it exact, several times faster than
// a 64-bit division (four of which per box pixel were most of the cost of covering a box).
class RoundedQuotient {
public:
    explicit RoundedQuotient(std::uint64_t divisor)
        : divisor_(divisor), half_(divisor / 2), reciprocal_(1.0 / static_cast<double>(divisor)) {}

    std::uint64_t operator()(std::uint64_t sum) const {
        const std::uint64_t dividend = sum + half_;
        auto quotient = static_cast<std::uint64_t>(static_cast<double>(dividend) * reciprocal_);
        if (quotient * divisor_ > dividend) {
            --quotient;
        } else if ((quotient + 1) * divisor_ <= dividend) {
            ++quotient;
        }
        return quotient;
    }

private:
    std::uint64_t divisor_;
    std::uint64_t half_;
    double reciprocal_;
};

}  // namespace

QImage boxFrame(const QImage& frame, QSize boxSize) {
    return frame.size() == boxSize
               ? frame.copy()
               : frame.scaled(boxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

BoxedFrames::BoxedFrames(QSize boxSize) : boxSize_(boxSize) {}

const QImage& BoxedFrames::follow(const QImage& frame, const QRegion& changed) {
    const bool whole = box_.isNull() || frame.width() != across_.screenLength ||
                       frame.height() != down_.screenLength;
    if (whole) {
        across_ = coverageOf(frame.width(), boxSize_.width());
        down_ = coverageOf(frame.height(), boxSize_.height());
    }
    if (frame.width() <= kWholeStretchPerBoxSide * boxSize_.width() &&
        frame.height() <= kWholeStretchPerBoxSide * boxSize_.height()) {
        if (whole || !changed.isEmpty()) {
            box_ = boxFrame(frame, boxSize_);
        }
        return box_;
    }
    if (whole) {
        box_ = QImage(boxSize_, QImage::Format_ARGB32_Premultiplied);
        coverBox(frame, box_.rect());
        return box_;
    }
    for (const QRect& area : changed) {
        const auto [left, right] = boxSpanOver(across_, area.left(), area.right() + 1);
        const auto [top, bottom] = boxSpanOver(down_, area.top(), area.bottom() + 1);
        coverBox(frame, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    return box_;
}

void BoxedFrames::coverBox(const QImage& frame, QRect boxArea) {
    if (boxArea.isEmpty()) {
        return;
    }
    const RoundedQuotient meanOf(std::uint64_t{static_cast<std::uint32_t>(across_.screenLength)} *
                                 static_cast<std::uint32_t>(down_.screenLength));
    const auto columns = static_cast<std::size_t>(boxArea.width());
    // One screen row's sums under each box column; a screen row on the border of two box
    // rows is summed once for both.
    std::vector<PackedChannels> rowSums(columns);
    int rowSummed = -1;
    std::vector<std::array<std::uint64_t, 4>> sums(columns);
    for (int y = boxArea.top(); y <= boxArea.bottom(); ++y) {
        std::fill(sums.begin(), sums.end(), std::array<std::uint64_t, 4>{});
        int screenY = down_.first[y];
        for (int k = down_.weightStart[y]; k < down_.weightStart[y + 1]; ++k, ++screenY) {
            if (screenY != rowSummed) {
                sumRow(frame, screenY, boxArea.left(), across_, rowSums);
                rowSummed = screenY;
            }
            const std::uint64_t rowWeight = down_.weights[k];
            for (std::size_t column = 0; column < columns; ++column) {
                rowSums[column].addTo(sums[column], rowWeight);
            }
        }
        auto* out = reinterpret_cast<QRgb*>(box_.scanLine(y)) + boxArea.left();
        for (std::size_t column = 0; column < columns; ++column) {
            QRgb pixel = 0;
            for (std::size_t c = 0; c < kChannelShifts.size(); ++c) {
                pixel |= static_cast<QRgb>(meanOf(sums[column][c])) << kChannelShifts[c];
            }
            out[column] = pixel;
        }
    }
}

}  // namespace moxilo::pictures
