// Hostile and broken GIFs: every one ends in a bounded outcome, the walk keeps the frames
// before the trouble, and the probe says the same as the walk.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"

namespace moxilo::animation {
namespace {

using testing::GifBytes;
using testing::RawImage;

const std::vector<QRgb> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// A 1 x 1 frame at the top left that uses the global map.
RawImage pixel(std::uint8_t index) {
    return {0, 0, 1, 1, {index}, false, {}};
}

// Every frame has delay 0 and disposal "do not", cycling through indices 0..3. No trailer is
// added, so callers can cut the file or extend it.
GifBytes framesOfOnePixel(int frames) {
    GifBytes gif;
    gif.screen(1, 1, kColours);
    for (int i = 0; i < frames; ++i) {
        gif.control(DISPOSE_DO_NOT, 0).image(pixel(static_cast<std::uint8_t>(i % 4)));
    }
    return gif;
}

// One frame of `frameSide` x `frameSide` zeros as giflib's encoder writes it.
QByteArray oneEncodedSquare(int screenSide, int frameSide) {
    // The screen side and the frame side are given apart, so the frame may outgrow the screen.
    // Because the data comes from encodedZeros, the file stays small even at kMaxScreenSide.
    return GifBytes()
        .screen(screenSide, screenSide, {0xFF000000, 0xFFFFFFFF})
        .imageWithData(frameSide, frameSide,
                       testing::encodedZeros(frameSide, frameSide).toStdString())
        .trailer()
        .bytes();
}

// An 8 x 8 screen with one 8 x 8 frame whose picture data is `data` as it is.
QByteArray eightSquareWithData(std::string_view data) {
    return GifBytes().screen(8, 8, kColours).imageWithData(8, 8, data).trailer().bytes();
}

struct WalkResult {
    int frames = 0;
    GifProblem walkProblem = GifProblem::none;
    GifSummary summary;
    QSize frameSize;
};

// Counts the frames the walk gives and keeps the size of the first one. It then runs the probe
// over the same bytes, so each case checks both.
WalkResult walkAll(const QByteArray& bytes) {
    WalkResult result;
    GifFrameWalk walk(bytes);
    while (walk.next()) {
        if (result.frames == 0) {
            result.frameSize = walk.frame().size();
        }
        ++result.frames;
    }
    result.walkProblem = walk.outcome().problem;
    result.summary = inspectGif(std::span(bytes.constData(), bytes.size()));
    return result;
}

struct HostileCase {
    const char* name;
    std::function<QByteArray()> bytes;
    int frames;  // the walk gives these, then ends with problem
    GifProblem problem;
    // The probe's frame count. It can exceed the walk's when the damage is inside picture data,
    // which the probe does not decode.
    int probedFrames;
    // The probe's screen size, which every walked frame must also have. It is empty where the
    // header is never read whole.
    QSize screen;
};

TEST(GifLimitsTest, EveryHostileFileHasABoundedOutcome) {
    // The cases for 1001 frames and for exactly 1000 bracket kMaxFrames. Only the files over the
    // limit end in tooManyFrames, and both give kMaxFrames frames.
    const HostileCase cases[] = {
        {"1001 frames stop at the frame limit",
         [] { return framesOfOnePixel(1001).trailer().bytes(); },
         kMaxFrames,
         GifProblem::tooManyFrames,
         kMaxFrames,
         {1, 1}},
        {"100,000 frames of one pixel stop at the frame limit",
         [] { return framesOfOnePixel(100'000).trailer().bytes(); },
         kMaxFrames,
         GifProblem::tooManyFrames,
         kMaxFrames,
         {1, 1}},
        {"exactly 1000 frames are whole",
         [] { return framesOfOnePixel(1000).trailer().bytes(); },
         kMaxFrames,
         GifProblem::none,
         kMaxFrames,
         {1, 1}},
        {"a GIF going on past 64 MiB gives the frames before",
         [] {
             // A comment of kMaxFileBytes after two frames carries the file past the size limit
             // before the third image, so only the first two frames come out.
             return framesOfOnePixel(2)
                 .comment(static_cast<std::size_t>(kMaxFileBytes))
                 .image(pixel(1))
                 .trailer()
                 .bytes();
         },
         2,
         GifProblem::fileTooLarge,
         2,
         {1, 1}},
        {"a screen 4097 wide",
         [] { return GifBytes().screen(4097, 10, kColours).bytes(); },
         0,
         GifProblem::screenTooLarge,
         0,
         {4097, 10}},
        {"a screen 65535 high",
         [] { return GifBytes().screen(1, 65535, kColours).image(pixel(0)).trailer().bytes(); },
         0,
         GifProblem::screenTooLarge,
         0,
         {1, 65535}},
        {"a frame claiming 60000 x 60000 on a small screen is decoded as far as it shows",
         [] {
             // Picture data for the rows on the screen only: the rest is never decoded.
             std::vector<std::uint8_t> visibleRows(std::size_t{60000} * 16, 1);
             // The frame claims 3.6 billion pixels, yet the expected problem is none. Data that
             // ends after the visible rows must not be judged cut short, and the size the frame
             // claims must not trip a pixel limit.
             return GifBytes()
                 .screen(16, 16, kColours)
                 .imageWithData(60000, 60000, testing::literalLzw(visibleRows, 2).toStdString())
                 .trailer()
                 .bytes();
         },
         1,
         GifProblem::none,
         1,
         {16, 16}},
        {"zero delays everywhere",
         [] { return framesOfOnePixel(3).trailer().bytes(); },
         3,
         GifProblem::none,
         3,
         {1, 1}},
        {"cut short in the second frame's data",
         [] {
             QByteArray bytes = framesOfOnePixel(2).trailer().bytes();
             // Dropping four bytes takes away the trailer and the end of the second frame's data,
             // so only frame 1 survives.
             bytes.chop(4);
             return bytes;
         },
         1,
         GifProblem::cutShort,
         1,
         {1, 1}},
        {"cut short before the trailer",
         [] { return framesOfOnePixel(2).bytes(); },
         2,
         GifProblem::cutShort,
         2,
         {1, 1}},
        {"cut short in the screen descriptor",
         [] { return QByteArray("GIF89a\x10", 7); },
         0,
         GifProblem::cutShort,
         0,
         {}},
        {"LZW garbage",
         [] { return eightSquareWithData(std::string_view("\x02\x04\xFF\xFF\xFF\xFF\x00", 7)); },
         0,
         GifProblem::damaged,
         1,
         {8, 8}},
        {"picture data ending early",
         [] { return eightSquareWithData(std::string_view("\x02\x01\x04\x00", 4)); },
         0,
         GifProblem::damaged,
         1,
         {8, 8}},
        {"a code size past 8 bits",
         [] { return eightSquareWithData(std::string_view("\x0C\x00", 2)); },
         0,
         GifProblem::damaged,
         0,
         {8, 8}},
        {"an unknown record",
         [] { return GifBytes().screen(1, 1, kColours).raw("x").bytes(); },
         0,
         GifProblem::damaged,
         0,
         {1, 1}},
        {"an empty screen",
         [] { return GifBytes().screen(0, 5, kColours).bytes(); },
         0,
         GifProblem::damaged,
         0,
         {0, 5}},
        {"not a GIF", [] { return QByteArray("\x89PNG\r\n\x1a\n"); }, 0, GifProblem::notGif, 0, {}},
        {"no bytes", [] { return QByteArray(); }, 0, GifProblem::notGif, 0, {}},
        {"a tiny file decoding to the largest screen",
         [] { return oneEncodedSquare(kMaxScreenSide, kMaxScreenSide); },
         1,
         GifProblem::none,
         1,
         {kMaxScreenSide, kMaxScreenSide}},
    };
    for (const HostileCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each file is built lazily inside its own case, so the 100,000-frame and 64 MiB files
        // never exist at the same time.
        const WalkResult result = walkAll(test.bytes());
        EXPECT_EQ(result.frames, test.frames);
        EXPECT_EQ(result.walkProblem, test.problem);
        EXPECT_EQ(result.summary.frameCount, test.probedFrames);
        EXPECT_EQ(result.summary.screenSize, test.screen);
        // A walked frame is always the screen's size, whatever its own rectangle is.
        if (result.frames > 0) {
            EXPECT_EQ(result.frameSize, test.screen);
        }
        // The probe decodes no picture data, so damage inside it goes unseen there.
        if (test.probedFrames == test.frames) {
            EXPECT_EQ(result.summary.outcome.problem, test.problem);
        }
    }
}

TEST(GifLimitsTest, TheTinyFileIsTinyAndTheHugeFrameIsTheScreenOnly) {
    // A single frame of zeros that fills the largest screen encodes to under 64 KiB.
    EXPECT_LT(oneEncodedSquare(kMaxScreenSide, kMaxScreenSide).size(), 64 * 1024);
    // A 4096 x 4096 frame on a 64 x 64 screen is cut to the screen. Its bottom-right pixel is
    // index 0, the opaque black of the two-colour map.
    const QByteArray bytes = oneEncodedSquare(64, 4096);
    GifFrameWalk walk(bytes);
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame().size(), QSize(64, 64));
    EXPECT_EQ(walk.frame().pixel(63, 63), 0xFF000000);
    EXPECT_FALSE(walk.next());
    EXPECT_TRUE(walk.outcome().ok());
}

TEST(GifLimitsTest, LimitReasonsAreShownAfterTheTooLargePrefix) {
    struct ReasonCase {
        GifProblem problem;
        std::string_view reason;
        bool overLimit;
    };
    // Each reason text is compared byte for byte. Only the four limit problems count as overLimit;
    // cut-short and damaged files do not.
    const ReasonCase cases[] = {
        {GifProblem::tooManyFrames, "超过 1000 帧", true},
        {GifProblem::fileTooLarge, "超过 64 MiB", true},
        {GifProblem::screenTooLarge, "画面大于 4096 x 4096", true},
        {GifProblem::framesTooLarge, "各帧合计超过 2400 万像素", true},
        {GifProblem::cutShort, "文件不完整", false},
        {GifProblem::damaged, "图像数据损坏", false},
        {GifProblem::none, "", false},
    };
    for (const ReasonCase& test : cases) {
        // An outcome built from its problem alone, to read its reason and its limit flag.
        const GifOutcome outcome{test.problem};
        EXPECT_EQ(outcome.reason(), test.reason);
        EXPECT_EQ(outcome.overLimit(), test.overLimit) << test.reason;
    }
}

TEST(GifLimitsTest, TheFirstFrameOfAnOverlongGifIsThereAsAStill) {
    const QByteArray bytes = framesOfOnePixel(1001).trailer().bytes();
    GifFrameWalk walk(bytes);
    // The walk still gives frame 1, red at index 0, even though the probe rejects the file with
    // the frame-limit reason.
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame().pixel(0, 0), kColours[0]);
    EXPECT_EQ(inspectGif(std::span(bytes.constData(), bytes.size())).outcome.reason(),
              "超过 1000 帧");
}

}  // namespace
}  // namespace moxilo::animation
