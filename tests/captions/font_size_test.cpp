/*
 * Checks the integer scaling that converts between font heights in pixels and point sizes, and the
 * spinner stepping built on it. multiplyThenDivide is run against a table of rounding, sign,
 * zero-divisor and overflow cases. pointsFromHeight and heightFromPoints are tested at the edges
 * of their ranges. steppedFontHeight is driven through sequences of presses, and each resulting
 * height is read back with pointsFromHeight. A final suite sweeps every size from 0 to 400 points
 * at several resolutions to check that converting and stepping agree.
 */
#include "moxilo/captions/font_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace moxilo::captions {
namespace {

// Extremes of int, used to reach the overflow edges. As the table below expects, -kMaxInt, not
// kMinInt, is the most negative result multiplyThenDivide returns without failing.
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// One call of multiplyThenDivide and the value it must return, with -1 where the call is expected
// to fail.
struct ScaleCase {
    int number;
    int numerator;
    int denominator;
    int expected;
};

// Lets gtest print a failing case as the expression it evaluates, such as 20 * 72 / 96, rather
// than as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.number << " * " << c.numerator << " / " << c.denominator;
}

class MultiplyThenDivide : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(MultiplyThenDivide, RoundsHalvesAwayFromZeroAndReportsFailureAsMinusOne) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(multiplyThenDivide(c.number, c.numerator, c.denominator), c.expected);
}

// The 96 dpi rows show the rounding. 20 * 72 / 96 is exactly 15. 21 * 72 / 96 is 15.75, which
// rounds to 16. 16 * 96 / 72 is 21.33, which rounds to 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiplyThenDivide,
    ::testing::Values(
        // Font sizes at 96 dpi.
        ScaleCase{20, 72, 96, 15}, ScaleCase{21, 72, 96, 16}, ScaleCase{16, 96, 72, 21},
        // Halves go away from zero whichever argument carries the sign.
        ScaleCase{1, 3, 2, 2}, ScaleCase{-1, 3, 2, -2}, ScaleCase{1, -3, 2, -2},
        ScaleCase{1, 3, -2, -2}, ScaleCase{-1, -3, 2, 2}, ScaleCase{-1, 3, -2, 2},
        ScaleCase{-1, -3, -2, -2}, ScaleCase{7, 1, 2, 4}, ScaleCase{-7, 1, 2, -4},
        // Below a half rounds towards zero, above it away.
        ScaleCase{1, 1, 3, 0}, ScaleCase{2, 1, 3, 1}, ScaleCase{-1, 1, 3, 0},
        ScaleCase{-2, 1, 3, -1}, ScaleCase{0, -5, 3, 0},
        // Division by zero.
        ScaleCase{5, 1, 0, -1}, ScaleCase{0, 0, 0, -1},
        // The 64-bit product may be huge as long as the result fits.
        ScaleCase{kMaxInt, kMaxInt, kMaxInt, kMaxInt}, ScaleCase{kMaxInt, 2, 2, kMaxInt},
        ScaleCase{kMinInt, 1, 2, -1073741824}, ScaleCase{-kMaxInt, 1, 1, -kMaxInt},
        // Results outside [-2147483647, 2147483647] are failures, the most negative int included.
        ScaleCase{kMaxInt, 2, 1, -1}, ScaleCase{kMinInt, 1, 1, -1}, ScaleCase{kMinInt, 1, -1, -1},
        ScaleCase{kMinInt, kMinInt, kMinInt, -1}));

// Heights are read by magnitude, so -20 and 20 both give 20 * 72 / 96 = 15 points. kMinInt has no
// positive int of the same size, and the expected 1610612735 is 2147483647 * 72 / 96 rounded, so
// its magnitude is read as kMaxInt.
TEST(FontSize, ReadsTheHeightsMagnitude) {
    EXPECT_EQ(pointsFromHeight(-20, 96), 15);
    EXPECT_EQ(pointsFromHeight(20, 96), 15);
    EXPECT_EQ(pointsFromHeight(0, 96), 0);
    EXPECT_EQ(pointsFromHeight(kMinInt, 96), 1610612735);
}

// The two directions fail differently at 0 dpi: reading a height gives multiplyThenDivide's -1,
// while writing a size falls back to the default height 0.
TEST(FontSize, ZeroDpiReadsAsFailedDivision) {
    EXPECT_EQ(pointsFromHeight(-20, 0), -1);
    EXPECT_EQ(heightFromPoints(15, 0), 0);
}

// Sizes of zero or below give height 0 rather than a positive height, and kMinInt is no exception.
TEST(FontSize, NegativeSizesAreWrittenAsTheDefaultHeight) {
    EXPECT_EQ(heightFromPoints(-1, 96), 0);
    EXPECT_EQ(heightFromPoints(kMinInt, 96), 0);
    EXPECT_EQ(heightFromPoints(0, 96), 0);
}

// Positive sizes become negative heights, so overflow saturates at -kMaxInt. At 96 dpi, kMaxInt /
// 96 * 72 + 100 points needs a height of about 2147483749, which is beyond int, and stepping up
// from -kMaxInt stays at -kMaxInt.
TEST(FontSize, HugeSizesGetTheLargestHeightNotAPositiveOne) {
    EXPECT_EQ(heightFromPoints(kMaxInt, 96), -kMaxInt);
    EXPECT_EQ(heightFromPoints(kMaxInt / 96 * 72 + 100, 96), -kMaxInt);
    EXPECT_EQ(steppedFontHeight(-kMaxInt, 1, 72), -kMaxInt);
}

// Only the argument 1 steps up; every other argument steps down, including zero and both extremes.
TEST(FontSize, OnlyTheArgumentOneStepsUp) {
    EXPECT_EQ(sizeStep(1), 1);
    for (const int argument : {-1, 0, 2, kMaxInt, kMinInt}) {
        EXPECT_EQ(sizeStep(argument), -1) << argument;
    }
}

// One arrow press: the argument passed to steppedFontHeight, the height it must return, and the
// size pointsFromHeight reads back from that height.
struct SpinnerPress {
    int arrowArgument;
    int expectedHeight;
    int expectedPoints;
};

// A run of presses starting from startHeight at one dpi; name labels the generated test through
// NameOfCase.
struct SpinnerCase {
    std::string name;
    int dpi;
    int startHeight;
    std::vector<SpinnerPress> presses;
};

class SpinnerSequence : public ::testing::TestWithParam<SpinnerCase> {};

// Each press steps from the height the previous press produced, so one wrong step carries through
// the rest of the sequence.
TEST_P(SpinnerSequence, StepsOnePointFromTheCurrentFont) {
    const SpinnerCase& sequence = GetParam();
    int height = sequence.startHeight;
    for (const SpinnerPress& press : sequence.presses) {
        height = steppedFontHeight(height, press.arrowArgument, sequence.dpi);
        EXPECT_EQ(height, press.expectedHeight);
        EXPECT_EQ(pointsFromHeight(height, sequence.dpi), press.expectedPoints);
    }
}

// At 96 dpi the heights move by 1 or 2 pixels per press. For example, -21 reads as 15.75, which
// gives 16 points, and -23 reads as 17.25, which gives 17 points; so each press moves the read
// size by one point. Stepping down from -1, which reads as 0.75 and so 1 point, reaches height 0
// and stays there.
INSTANTIATE_TEST_SUITE_P(
    Spinners, SpinnerSequence,
    ::testing::Values(SpinnerCase{"UpFiveThenDownFiveAt96Dpi",
                                  96,
                                  -20,
                                  {{1, -21, 16},
                                   {1, -23, 17},
                                   {1, -24, 18},
                                   {1, -25, 19},
                                   {1, -27, 20},
                                   {-1, -25, 19},
                                   {-1, -24, 18},
                                   {-1, -23, 17},
                                   {-1, -21, 16},
                                   {-1, -20, 15}}},
                      SpinnerCase{"DownFromOnePointStaysAtTheDefaultHeight",
                                  96,
                                  -1,
                                  {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {1, -1, 1}}},
                      SpinnerCase{"UpAndDownAt120Dpi",
                                  120,
                                  -20,
                                  {{1, -22, 13}, {1, -23, 14}, {-1, -22, 13}, {-1, -20, 12}}},
                      SpinnerCase{"UpAndDownAt144Dpi",
                                  144,
                                  -20,
                                  {{1, -22, 11}, {1, -24, 12}, {-1, -22, 11}, {-1, -20, 10}}},
                      SpinnerCase{"AnyArgumentButOneStepsDown",
                                  96,
                                  -20,
                                  {{0, -19, 14}, {2, -17, 13}, {-5, -16, 12}}}),
    NameOfCase{});

class SpinnerAtDpi : public ::testing::TestWithParam<int> {};

// However the pixel height rounds, each press moves the size read back by
// exactly one point at 72 dpi and above.
TEST_P(SpinnerAtDpi, EveryPressMovesTheReadSizeByOnePoint) {
    const int dpi = GetParam();
    // Heights come from heightFromPoints rather than from a table. Each of the 401 sizes must
    // first read back unchanged before the steps from it are checked, and stepping down from 0
    // points must stay at 0.
    for (int points = 0; points <= 400; ++points) {
        const int height = heightFromPoints(points, dpi);
        ASSERT_EQ(pointsFromHeight(height, dpi), points) << "points " << points;
        ASSERT_EQ(pointsFromHeight(steppedFontHeight(height, 1, dpi), dpi), points + 1)
            << "up from " << points;
        ASSERT_EQ(pointsFromHeight(steppedFontHeight(height, -1, dpi), dpi),
                  std::max(points - 1, 0))
            << "down from " << points;
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SpinnerAtDpi,
                         ::testing::Values(72, 96, 110, 120, 144, 192, 240));

}  // namespace
}  // namespace moxilo::captions
