// Frames composed as browsers show them: disposal, transparency, interlacing, colour maps,
// clipping to the screen, delays and the loop count.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_summary.h"

namespace moxilo::animation {
namespace {

using testing::GifBytes;
using testing::RawImage;

// Colours are opaque 0xAARRGGBB values. kClear is 0, the fully transparent pixel a walked frame
// holds where nothing has been painted.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kClear = 0;
// The global map: index 0 is red, 1 is green, 2 is blue and 3 is white, so index lists below read
// as R, G, B, W.
const std::vector<QRgb> kColours = {kRed, kGreen, kBlue, kWhite};

// A one-row frame at (left, top) that is as wide as its index list, not interlaced, and uses the
// global map. For example, row(2, 0, {1}) paints one green pixel at x = 2.
RawImage row(int left, int top, std::vector<std::uint8_t> indices) {
    const int width = static_cast<int>(indices.size());
    return {left, top, width, 1, std::move(indices), false, {}};
}

// The pixels of one row of a frame, as text: R G B W or . for clear.
std::string rowText(const QImage& frame, int y = 0) {
    std::string text;
    for (int x = 0; x < frame.width(); ++x) {
        // Each pixel is matched on its whole QRgb, alpha included, so any colour outside the five
        // shows as '?'.
        switch (frame.pixel(x, y)) {
            case kRed:
                text += 'R';
                break;
            case kGreen:
                text += 'G';
                break;
            case kBlue:
                text += 'B';
                break;
            case kWhite:
                text += 'W';
                break;
            case kClear:
                text += '.';
                break;
            default:
                text += '?';
        }
    }
    return text;
}

// Collects the first row of each composed frame. If the walk ends in a problem, the rows are still
// returned but the expectation fails with the walk's reason.
std::vector<std::string> walkRows(const QByteArray& bytes) {
    GifFrameWalk walk(bytes);
    std::vector<std::string> rows;
    while (walk.next()) {
        rows.push_back(rowText(walk.frame()));
    }
    EXPECT_TRUE(walk.outcome().ok()) << walk.outcome().reason();
    return rows;
}

struct DisposalCase {
    const char* name;
    int disposal;  // of the second frame
    std::vector<std::string> frames;
};

// Frame 1 paints the row red, frame 2 paints two pixels blue and is disposed of as the case
// says, frame 3 paints the last pixel green: what frame 2 leaves shows in frame 3.
TEST(GifFrameWalkTest, DisposalMethodsComposeAsBrowsersDo) {
    // Disposal 5 is outside giflib's named modes 0 to 3 and is expected to act like "do not
    // dispose". Background disposal leaves clear pixels, not a background colour, so the third row
    // is "..G".
    const DisposalCase cases[] = {
        {"unspecified", DISPOSAL_UNSPECIFIED, {"RRR", "BBR", "BBG"}},
        {"keep", DISPOSE_DO_NOT, {"RRR", "BBR", "BBG"}},
        {"background clears to transparent", DISPOSE_BACKGROUND, {"RRR", "BBR", "..G"}},
        {"previous restores the red", DISPOSE_PREVIOUS, {"RRR", "BBR", "RRG"}},
        {"unknown methods keep", 5, {"RRR", "BBR", "BBG"}},
    };
    for (const DisposalCase& test : cases) {
        GifBytes gif;
        gif.screen(3, 1, kColours)
            .control(DISPOSE_DO_NOT, 10)
            .image(row(0, 0, {0, 0, 0}))
            .control(test.disposal, 10)
            .image(row(0, 0, {2, 2}))
            .control(DISPOSE_DO_NOT, 10)
            .image(row(2, 0, {1}))
            .trailer();
        EXPECT_EQ(walkRows(gif.bytes()), test.frames) << test.name;
    }
}

TEST(GifFrameWalkTest, PreviousRestoresOnlyTheAreaItCoveredAfterEarlierFrames) {
    // Frame 1 is disposed to background, so frame 2 starts on a clear row. Frame 2 is "previous",
    // so x = 1..2 go back to clear, not to frame 1's red.
    GifBytes gif;
    gif.screen(4, 1, kColours)
        .control(DISPOSE_BACKGROUND, 10)
        .image(row(0, 0, {0, 0, 0, 0}))
        .control(DISPOSE_PREVIOUS, 10)
        .image(row(1, 0, {2, 2}))
        .control(DISPOSE_DO_NOT, 10)
        .image(row(3, 0, {3}))
        .trailer();
    EXPECT_EQ(walkRows(gif.bytes()), (std::vector<std::string>{"RRRR", ".BB.", "...W"}));
}

TEST(GifFrameWalkTest, TransparentIndexAndIndicesPastTheMapLeaveWhatWasThere) {
    // Frame 2 has transparent index 1 and its own four-colour map, so {1, 0, 2, 3} gives clear,
    // white, red, red and only x = 1 changes. In frame 3, index 3 lies past the two-colour global
    // map and keeps the white.
    GifBytes gif;
    gif.screen(4, 1, {kRed, kGreen})  // a map of two colours: indices 2 and 3 fall outside
        .control(DISPOSE_DO_NOT, 10)
        .image(row(0, 0, {0, 0, 0, 0}))
        .control(DISPOSE_DO_NOT, 10, 1)
        .image(RawImage{0, 0, 4, 1, {1, 0, 2, 3}, false, {kWhite, kBlue, kRed, kRed}})
        .control(DISPOSE_DO_NOT, 10)
        .image(row(0, 0, {1, 3}))
        .trailer();
    EXPECT_EQ(walkRows(gif.bytes()), (std::vector<std::string>{"RRRR", "RWRR", "GWRR"}));
}

TEST(GifFrameWalkTest, LocalColourMapsApplyToTheirFrameOnly) {
    GifBytes gif;
    // The first frame's local map turns 0 and 1 into white and blue. The second frame has no local
    // map, so the same indices are red and green.
    gif.screen(2, 1, kColours)
        .image(RawImage{0, 0, 2, 1, {0, 1}, false, {kWhite, kBlue}})
        .image(row(0, 0, {0, 1}))
        .trailer();
    EXPECT_EQ(walkRows(gif.bytes()), (std::vector<std::string>{"WB", "RG"}));
}

TEST(GifFrameWalkTest, InterlacedRowsLandWhereTheyBelong) {
    // Eleven rows reach all four interlace passes. Neighbouring rows hold different indices, so a
    // row placed wrongly shows the wrong colour.
    RawImage image{0, 0, 1, 11, {}, true, {}};
    for (int y = 0; y < image.height; ++y) {
        image.indices.push_back(static_cast<std::uint8_t>(y % 4));
    }
    GifBytes gif;
    gif.screen(1, 11, kColours).image(image).trailer();
    GifFrameWalk walk(gif.bytes());
    ASSERT_TRUE(walk.next());
    for (int y = 0; y < image.height; ++y) {
        EXPECT_EQ(walk.frame().pixel(0, y), kColours[y % 4]) << "row " << y;
    }
}

TEST(GifFrameWalkTest, FramesReachingPastTheScreenAreClipped) {
    GifBytes gif;
    gif.screen(3, 2, kColours)
        .image(RawImage{2, 1, 3, 2, {2, 3, 3, 3, 3, 3}, false, {}})
        .image(RawImage{5, 0, 1, 1, {1}, false, {}})  // wholly off the screen
        .trailer();
    GifFrameWalk walk(gif.bytes());
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame().size(), QSize(3, 2));
    EXPECT_EQ(rowText(walk.frame(), 0), "...");
    EXPECT_EQ(rowText(walk.frame(), 1), "..B");
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(rowText(walk.frame(), 1), "..B");
    EXPECT_FALSE(walk.next());
    EXPECT_TRUE(walk.outcome().ok());
}

TEST(GifFrameWalkTest, DelaysUnderTwentyMillisecondsPlayAsAHundred) {
    // 0 and 1 hundredths are under 20 ms and become 100 ms. 2 hundredths is exactly 20 ms and is
    // kept, like the longer delays, multiplied by ten.
    const int hundredths[] = {0, 1, 2, 7, 150};
    const int expectedMs[] = {100, 100, 20, 70, 1500};
    GifBytes gif;
    gif.screen(1, 1, kColours);
    for (const int delay : hundredths) {
        gif.control(DISPOSE_DO_NOT, delay).image(row(0, 0, {0}));
    }
    gif.trailer();
    GifFrameWalk walk(gif.bytes());
    std::vector<int> delays;
    while (walk.next()) {
        delays.push_back(walk.delayMs());
    }
    EXPECT_EQ(delays, std::vector<int>(std::begin(expectedMs), std::end(expectedMs)));
}

TEST(GifFrameWalkTest, FramesWithoutControlPlayAtTheSlowDelay) {
    GifBytes gif;
    gif.screen(1, 1, kColours).image(row(0, 0, {0})).image(row(0, 0, {1})).trailer();
    GifFrameWalk walk(gif.bytes());
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.delayMs(), kSlowDelayMs);
}

TEST(GifFrameWalkTest, LoopCountIsReadWhereverItStands) {
    struct LoopCase {
        const char* name;
        std::optional<int> loops;
    };
    for (const LoopCase& test : {LoopCase{"forever", 0}, LoopCase{"absent", std::nullopt},
                                 LoopCase{"three", 3}, LoopCase{"most", 65535}}) {
        GifBytes gif;
        gif.screen(1, 1, kColours);
        if (test.loops) {
            gif.loop(*test.loops);
        }
        gif.image(row(0, 0, {0})).image(row(0, 0, {1})).trailer();
        GifFrameWalk walk(gif.bytes());
        EXPECT_TRUE(walk.next());
        EXPECT_EQ(walk.loopCount(), test.loops) << test.name;
        const GifSummary summary = inspectGif(gif.bytes());
        EXPECT_EQ(summary.loopCount, test.loops) << test.name;
        EXPECT_EQ(summary.frameCount, 2) << test.name;
        EXPECT_TRUE(summary.animated()) << test.name;
    }
}

TEST(GifFrameWalkTest, RestartPlaysTheSameFramesFromAnEmptyScreen) {
    GifBytes gif;
    // The loop extension stands between the two frames, after the first image.
    gif.screen(2, 1, kColours).image(row(0, 0, {0})).loop(3).image(row(1, 0, {1})).trailer();
    GifFrameWalk walk(gif.bytes());
    std::vector<std::string> first;
    while (walk.next()) {
        first.push_back(rowText(walk.frame()));
    }
    EXPECT_EQ(first, (std::vector<std::string>{"R.", "RG"}));
    // Restart keeps the loop count that was read and sets the count of frames shown back to 0. The
    // first frame then shows only its own red, without frame 2's green.
    walk.restart();
    EXPECT_EQ(walk.framesShown(), 0);
    EXPECT_EQ(walk.loopCount(), 3);
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(rowText(walk.frame()), "R.");
}

TEST(GifFrameWalkTest, ProbeSeesOneFrameAsAStill) {
    GifBytes gif;
    // Single-frame file: the probe reports the header's 5 x 7 size and not animated.
    gif.screen(5, 7, kColours).image(row(0, 0, {0})).trailer();
    const GifSummary summary = inspectGif(gif.bytes());
    EXPECT_TRUE(summary.outcome.ok());
    EXPECT_EQ(summary.screenSize, QSize(5, 7));
    EXPECT_EQ(summary.frameCount, 1);
    EXPECT_FALSE(summary.animated());
}

}  // namespace
}  // namespace moxilo::animation
