/*
 * Converts between caption font heights and point sizes with rounded 64-bit integer arithmetic.
 * roundedQuotient does the sign-aware rounding, multiplyThenDivide reports failure as -1, and
 * heightFromPoints clamps instead. steppedFontHeight chains them: height to points, one step, back
 * to height.
 */
#include "moxilo/captions/font_size.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "saturate.h"

namespace moxilo::captions {
namespace {

constexpr int kPointsPerInch = 72;
constexpr std::int64_t kLargestMagnitude = std::numeric_limits<int>::max();

// number * numerator / denominator rounded half away from zero. All three
// fit in 32 bits, so the magnitudes below cannot overflow 64 bits.
std::optional<std::int64_t> roundedQuotient(std::int64_t number, std::int64_t numerator,
                                            std::int64_t denominator) {
    if (denominator == 0) {
        return std::nullopt;
    }
    const bool negative = ((number < 0) != (numerator < 0)) != (denominator < 0);
    const std::int64_t magnitude = std::abs(number) * std::abs(numerator);
    const std::int64_t divisor = std::abs(denominator);
    // Half the divisor is added before truncating; e.g. 7*1/2 gives (7+1)/2 = 4, and -7*1/2 gives
    // -4.
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    return negative ? -rounded : rounded;
}

}  // namespace

int multiplyThenDivide(int number, int numerator, int denominator) {
    const std::optional<std::int64_t> quotient = roundedQuotient(number, numerator, denominator);
    if (!quotient || *quotient > kLargestMagnitude || *quotient < -kLargestMagnitude) {
        return -1;
    }
    return static_cast<int>(*quotient);
}

int pointsFromHeight(int fontHeight, int dpi) {
    // The magnitude of the most negative int does not fit; one pixel less
    // reads the same size.
    const int pixels = fontHeight == std::numeric_limits<int>::min()
                           ? std::numeric_limits<int>::max()
                           : std::abs(fontHeight);
    // E.g. height -16 at 96 dpi: (16*72 + 48)/96 = 12 points.
    return multiplyThenDivide(pixels, kPointsPerInch, dpi);
}

int heightFromPoints(int points, int dpi) {
    // E.g. 12 points at 96 dpi: (1152 + 36)/72 = 16 pixels, returned as -16.
    const std::int64_t pixels =
        roundedQuotient(std::max(points, 0), dpi, kPointsPerInch).value_or(0);
    // Clamped before negating, so the result is never positive.
    return -static_cast<int>(std::clamp<std::int64_t>(pixels, 0, kLargestMagnitude));
}

int sizeStep(int arrowArgument) {
    return arrowArgument == 1 ? 1 : -1;
}

int steppedFontHeight(int fontHeight, int arrowArgument, int dpi) {
    const int points = pointsFromHeight(fontHeight, dpi);
    // Saturating keeps INT_MAX points from wrapping; e.g. -16 at 96 dpi reads 12, steps to 13, and
    // 13*96/72 rounds to 17, giving -17.
    return heightFromPoints(saturatedInt(std::int64_t{points} + sizeStep(arrowArgument)), dpi);
}

}  // namespace moxilo::captions
