// WebP through the GIF walk and probe: frames, delays, loop counts, disposal and blending as
// the encoder was given them, and hostile files refused with the GIF's outcomes, the limits
// found before any pixel is decoded.

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"
#include "webp_bytes.h"

namespace moxilo::animation {
namespace {

using testing::EncodedFrame;
using testing::filled;
using testing::PlacedFrame;

// The probe reads the same bytes without decoding pixels, and tests check its outcome against the
// walk's.
GifSummary summaryOf(const QByteArray& bytes) {
    return inspectGif(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Expected images go through ARGB32_Premultiplied before they are compared with walk.frame().
QImage premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Four frames of 6 x 4, each drawing over part of the one before: the encoder picks the
// sub-rectangles, disposals and blends itself, and the walk must compose them back.
std::vector<EncodedFrame> drawnFrames() {
    // The canvas is drawn on and pushed after each step, so each frame holds all the changes
    // before it. Frame 0 has (0, 0) blue and (5, 0) clear, and frame 1 adds (1, 1) blue and (4, 0)
    // clear. Delays run 40, 70, 100, 130.
    std::vector<EncodedFrame> frames;
    QImage canvas = filled(QSize(6, 4), qRgba(255, 0, 0, 255));
    for (int i = 0; i < 4; ++i) {
        canvas.setPixel(i, i % 4, qRgba(0, 0, 255, 255));
        canvas.setPixel(5 - i, 0, qRgba(0, 0, 0, 0));  // clearing needs a keyframe or no blend
        frames.push_back({canvas, 40 + 30 * i});
    }
    return frames;
}

TEST(WebpFrameWalkTest, EncodedAnimationPlaysItsFramesAndDelays) {
    const std::vector<EncodedFrame> frames = drawnFrames();
    const QByteArray webp = testing::encodedAnimation(frames, 0);
    GifFrameWalk walk(webp);
    for (const EncodedFrame& frame : frames) {
        ASSERT_TRUE(walk.next()) << walk.outcome().reason();
        EXPECT_EQ(walk.frame(), premultiplied(frame.image)) << walk.framesShown();
        EXPECT_EQ(walk.delayMs(), frame.durationMs);
    }
    // After the last frame, next() is false with an ok outcome. restart() then begins again at the
    // first frame, whose changed area is the whole 6 x 4 canvas.
    EXPECT_FALSE(walk.next());
    EXPECT_TRUE(walk.outcome().ok());
    walk.restart();
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame(), premultiplied(frames.front().image));
    EXPECT_EQ(walk.changedArea(), QRegion(0, 0, 6, 4));

    const GifSummary summary = summaryOf(webp);
    EXPECT_TRUE(summary.outcome.ok());
    EXPECT_EQ(summary.frameCount, 4);
    EXPECT_EQ(summary.screenSize, QSize(6, 4));
}

// The canvas is memory the walk maps itself: frames kept by the caller stay as they were
// while the walk goes on, and after it is gone.
TEST(WebpFrameWalkTest, KeptFramesOutliveTheFramesAfterThemAndTheWalk) {
    const std::vector<EncodedFrame> frames = drawnFrames();
    const QByteArray webp = testing::encodedAnimation(frames, 0);
    std::vector<QImage> kept;
    {
        GifFrameWalk walk(webp);
        // This frame is taken before any next(): the empty, fully transparent canvas, which makes
        // kept one longer than frames.
        kept.push_back(walk.frame());
        while (walk.next()) {
            kept.push_back(walk.frame());
        }
        // Restarting and drawing again inside the scope, then ending the walk, must leave every
        // kept image as it was.
        walk.restart();
        ASSERT_TRUE(walk.next());
    }
    ASSERT_EQ(kept.size(), frames.size() + 1);
    EXPECT_EQ(kept[0], premultiplied(filled(QSize(6, 4), 0)));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(kept[i + 1], premultiplied(frames[i].image)) << i;
    }
}

// WebP counts plays, a GIF the repeats after the first.
TEST(WebpFrameWalkTest, PlaysBecomeTheGifLoopCount) {
    // A plays count of 0 stays 0 (forever) and 1 gives no loop count. Above that the loop count is
    // plays minus one: 5 plays give 4.
    const struct {
        int plays;
        std::optional<int> loopCount;
    } cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {5, 4}};
    for (const auto& loops : cases) {
        const QByteArray webp = testing::encodedAnimation(drawnFrames(), loops.plays);
        EXPECT_EQ(summaryOf(webp).loopCount, loops.loopCount) << loops.plays;
        GifFrameWalk walk(webp);
        EXPECT_EQ(walk.loopCount(), loops.loopCount) << loops.plays;
    }
}

// Frame 2 blends half blue over red at (0, 0) and is disposed to background. Frame 3 is half blue
// at (2, 2) without blending. Frame 4 is opaque green at (0, 2).
TEST(WebpFrameWalkTest, DisposalAndBlendingComposeAsTheFileAsks) {
    const QRgb red = qRgba(255, 0, 0, 255);
    const QRgb halfBlue = qRgba(0, 0, 255, 128);
    const QRgb green = qRgba(0, 255, 0, 255);
    const QByteArray webp = testing::placedAnimation(
        QSize(4, 4), 0,
        {{.image = filled(QSize(4, 4), red)},
         {.image = filled(QSize(2, 2), halfBlue),
          .place = QPoint(0, 0),
          .disposeToBackground = true},
         {.image = filled(QSize(2, 2), halfBlue), .place = QPoint(2, 2), .blend = false},
         {.image = filled(QSize(2, 2), green), .place = QPoint(0, 2)}});
    GifFrameWalk walk(webp);
    ASSERT_TRUE(walk.next());
    ASSERT_TRUE(walk.next());
    // Blended over the red below it.
    const QRgb blended = walk.frame().pixel(0, 0);
    // Half blue over red, premultiplied: red is 255 times (1 - 128/255), which is 127; blue is 128
    // and alpha is full. The tolerance absorbs rounding.
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_NEAR(qRed(blended), 127, 2);
    EXPECT_NEAR(qBlue(blended), 128, 2);
    EXPECT_EQ(walk.frame().pixel(3, 3), red);
    ASSERT_TRUE(walk.next());
    // The frame before was cleared to transparent; this one replaces what was below it.
    EXPECT_EQ(walk.frame().pixel(0, 0), 0u);
    EXPECT_EQ(walk.frame().pixel(1, 1), 0u);
    // The pixel is not blended, so it is the source itself: alpha 128 and blue that of halfBlue
    // premultiplied, about 128, with nothing of the red beneath.
    EXPECT_EQ(qAlpha(walk.frame().pixel(3, 3)), 128);
    EXPECT_NEAR(qBlue(walk.frame().pixel(3, 3)), qBlue(qPremultiply(halfBlue)), 1);
    EXPECT_EQ(walk.frame().pixel(2, 0), red);
    // The changed area joins the rectangle cleared by frame 2's disposal with the one that frame 3
    // covers.
    EXPECT_EQ(walk.changedArea(), QRegion(2, 2, 2, 2) + QRegion(0, 0, 2, 2));
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame().pixel(0, 3), green);
    // Frame 3 was not disposed, so only frame 4's own rectangle changed.
    EXPECT_EQ(walk.changedArea(), QRegion(0, 2, 2, 2));
    EXPECT_FALSE(walk.next());
    EXPECT_TRUE(walk.outcome().ok());
}

TEST(WebpFrameWalkTest, ShortDelaysPlayAsBrowsersPlayThem) {
    const QByteArray webp =
        testing::placedAnimation(QSize(2, 2), 0,
                                 {{.image = filled(QSize(2, 2), 0xFF000000), .durationMs = 0},
                                  {.image = filled(QSize(2, 2), 0xFFFFFFFF), .durationMs = 30}});
    GifFrameWalk walk(webp);
    ASSERT_TRUE(walk.next());
    // A delay of 0 is played as kSlowDelayMs, while 30 ms is kept as written.
    EXPECT_EQ(walk.delayMs(), kSlowDelayMs);
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.delayMs(), 30);
}

TEST(WebpFrameWalkTest, StillIsOneFrame) {
    const QImage image = filled(QSize(3, 5), qRgba(10, 20, 30, 255));
    const QByteArray webp = testing::encodedWebp(image);
    const GifSummary summary = summaryOf(webp);
    EXPECT_TRUE(summary.outcome.ok());
    // A still is not animated and has no loop count; the walk shows its one frame and then ends.
    EXPECT_FALSE(summary.animated());
    EXPECT_EQ(summary.loopCount, std::nullopt);
    GifFrameWalk walk(webp);
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.frame(), premultiplied(image));
    EXPECT_FALSE(walk.next());
}

QByteArray framesOfOnePixel(QSize canvas, int frames) {
    // The same 1 x 1 ANMF chunk at (0, 0) is built once and appended `frames` times after the
    // header.
    QByteArray chunks = testing::animationHeader(canvas, 0);
    const QByteArray frame = testing::anmfChunk({.image = filled(QSize(1, 1), 0xFF0000FF)});
    for (int i = 0; i < frames; ++i) {
        chunks += frame;
    }
    return testing::riffWebp(chunks);
}

QByteArray threeFrames() {
    return testing::placedAnimation(QSize(8, 8), 0,
                                    {{.image = filled(QSize(8, 8), 0xFFFF0000)},
                                     {.image = filled(QSize(8, 8), 0xFF00FF00)},
                                     {.image = filled(QSize(8, 8), 0xFF0000FF)}});
}

// A VP8L bitstream whose header claims `side` x `side` over the data of 4 x 4 pixels, each
// of its own colour, so that every pixel takes bits.
QByteArray vp8lClaiming(int side) {
    QImage pixels(4, 4, QImage::Format_ARGB32);
    for (int i = 0; i < 16; ++i) {
        pixels.setPixel(i % 4, i / 4, qRgb(i * 16, 255 - i * 16, i * 7));
    }
    QByteArray chunk = testing::vp8lChunk(pixels);
    // Width minus one fills the low 14 bits and height minus one the next 14, and bit 28 is also
    // set: side 64 gives 63 | 63 << 14, which is 1032255, before that bit is added.
    const std::uint32_t claimed = static_cast<std::uint32_t>(side - 1) |
                                  (static_cast<std::uint32_t>(side - 1) << 14) | (1u << 28);
    // The four header bytes are replaced lowest byte first, and the pixel data after them still
    // encodes 4 x 4.
    for (int i = 0; i < 4; ++i) {
        chunk[9 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);  // past name, size, 0x2F
    }
    return chunk;
}

// One hostile file: name becomes the test's name, and bytes builds the file only when that test
// runs.
struct HostileWebp {
    const char* name;
    std::function<QByteArray()> bytes;
    GifProblem problem;  // where the walk ends
    int framesPlayed;    // by the walk before it stops
    // What the probe, which decodes nothing, finds; the same as the walk where unset.
    std::optional<GifProblem> probeProblem = std::nullopt;
};

class HostileWebpTest : public ::testing::TestWithParam<HostileWebp> {};

// The probe must report probeProblem when it is set, else problem. The walk must play framesPlayed
// frames and then end in problem.
TEST_P(HostileWebpTest, EndsInTheGifOutcomeAfterTheFramesBeforeIt) {
    const QByteArray bytes = GetParam().bytes();
    const GifSummary summary = summaryOf(bytes);
    EXPECT_EQ(summary.outcome.problem, GetParam().probeProblem.value_or(GetParam().problem))
        << summary.outcome.reason();
    GifFrameWalk walk(bytes);
    int frames = 0;
    while (walk.next()) {
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesPlayed);
    EXPECT_EQ(walk.outcome().problem, GetParam().problem) << walk.outcome().reason();
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileWebpTest,
    ::testing::Values(
        HostileWebp{"TruncatedInAChunk", [] { return threeFrames().chopped(40); },
                    GifProblem::cutShort, 0},
        HostileWebp{"RiffSizePastTheFile",
                    [] {
                        QByteArray bytes = threeFrames();
                        // Byte 5 is the second byte of the little-endian RIFF size, so adding one
                        // raises the claimed size by 256 unless that byte wraps.
                        bytes[5] = static_cast<char>(bytes[5] + 1);
                        return bytes;
                    },
                    GifProblem::cutShort, 0},
        HostileWebp{"CanvasOf16383Square",
                    [] {
                        // Only the canvas in VP8X is large, and the single frame is 1 x 1.
                        return testing::riffWebp(
                            testing::animationHeader(QSize(16383, 16383), 0) +
                            testing::anmfChunk({.image = filled(QSize(1, 1), 0xFF0000FF)}));
                    },
                    GifProblem::screenTooLarge, 0},
        HostileWebp{"TenThousandFramesOfOnePixel",
                    [] { return framesOfOnePixel(QSize(1, 1), 10'000); }, GifProblem::tooManyFrames,
                    kMaxFrames},
        // Each frame is cheap to decode, but composing it copies the whole canvas.
        HostileWebp{"TinyFramesOnTheLargestCanvas",
                    [] { return framesOfOnePixel(QSize(4096, 4096), 100); },
                    GifProblem::framesTooLarge, 6},
        HostileWebp{"FrameOutsideTheCanvas",
                    [] {
                        // The second 4 x 4 frame at (6, 6) reaches (10, 10) on an 8 x 8 canvas.
                        // The walk refuses the file before showing even the well-placed first
                        // frame.
                        return testing::placedAnimation(
                            QSize(8, 8), 0,
                            {{.image = filled(QSize(8, 8), 0xFFFF0000)},
                             {.image = filled(QSize(4, 4), 0xFF00FF00), .place = QPoint(6, 6)}});
                    },
                    GifProblem::damaged, 0},
        HostileWebp{"Vp8lClaimingMorePixelsThanItHolds",
                    [] {
                        // The second frame's ANMF gives 64 x 64, and its bitstream claims the same
                        // but holds 4 x 4 data. The probe decodes nothing and so finds no problem,
                        // while the walk shows the first frame and then ends damaged.
                        return testing::riffWebp(
                            testing::animationHeader(QSize(64, 64), 0) +
                            testing::anmfChunk({.image = filled(QSize(64, 64), 0xFFFF0000)}) +
                            testing::anmfChunk({.image = filled(QSize(64, 64), 0)},
                                               vp8lClaiming(64)));
                    },
                    GifProblem::damaged, 1, GifProblem::none},
        HostileWebp{"TooLargeAFile",
                    [] {
                        QByteArray bytes = threeFrames();
                        // The RIFF size is left unchanged, so the appended zeros lie past it. Only
                        // the file's length goes beyond kMaxFileBytes.
                        bytes.append(QByteArray(kMaxFileBytes, '\0'));
                        return bytes;
                    },
                    GifProblem::fileTooLarge, 0}),
    [](const ::testing::TestParamInfo<HostileWebp>& file) { return file.param.name; });

}  // namespace
}  // namespace moxilo::animation
