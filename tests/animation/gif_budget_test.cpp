// The whole GIF's work is bounded: a GIF whose frames together would take too long to compose
// is refused after the frames that fit, by the walk and the probe alike, while GIFs of many
// small changes on a large screen and ordinary faces are taken whole; and each frame over the
// box is what stretching the whole frame gives, though only what changed is worked out again.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QImage>

#include <functional>
#include <span>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/boxed_frames.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"

namespace moxilo::animation {
namespace {

using testing::GifBytes;
using testing::RawImage;

constexpr QSize kBox(280, 220);
const std::vector<QRgb> kColours = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};

QByteArray largeFrames(int frames, int width, int height, int disposal) {
    return testing::repeatedFrames(QSize(kMaxScreenSide, kMaxScreenSide), frames,
                                   QSize(width, height), disposal);
}

// 1,000 frames of one pixel each, spread over the largest screen.
QByteArray pixelsOnTheLargestScreen() {
    GifBytes gif;
    gif.screen(kMaxScreenSide, kMaxScreenSide, kColours);
    for (int i = 0; i < kMaxFrames; ++i) {
        const int x = (i * 397) % kMaxScreenSide;
        const int y = (i * 1021) % kMaxScreenSide;
        gif.control(DISPOSE_DO_NOT, 5)
            .image({x, y, 1, 1, {static_cast<std::uint8_t>(1 + i % 3)}, false, {}});
    }
    return gif.trailer().bytes();
}

// 60 whole frames of a screen a little larger than the box, as faces often are, each a
// different stripe pattern.
QByteArray ordinaryFace() {
    constexpr int kWidth = 300;
    constexpr int kHeight = 240;
    GifBytes gif;
    gif.screen(kWidth, kHeight, kColours).loop(0);
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<std::uint8_t> indices(std::size_t{kWidth} * kHeight);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<std::uint8_t>((i / 7 + frame) % 4);
        }
        gif.control(DISPOSE_DO_NOT, 8).image({0, 0, kWidth, kHeight, indices, false, {}});
    }
    return gif.trailer().bytes();
}

struct BudgetCase {
    const char* name;
    std::function<QByteArray()> bytes;
    int frames;  // walked and probed, then the walk ends with `problem`
    GifProblem problem;
};

TEST(GifBudgetTest, FramesPastTheTotalBudgetAreRefusedAndTheRestTakenWhole) {
    const BudgetCase cases[] = {
        {"1,000 frames of the largest screen, each restored after",
         [] { return largeFrames(kMaxFrames, kMaxScreenSide, kMaxScreenSide, DISPOSE_PREVIOUS); },
         1, GifProblem::framesTooLarge},
        {"1,000 frames of the largest screen, each left in place",
         [] { return largeFrames(kMaxFrames, kMaxScreenSide, kMaxScreenSide, DISPOSE_DO_NOT); }, 1,
         GifProblem::framesTooLarge},
        {"one frame of the largest screen, restored after: the first frame is always taken",
         [] { return largeFrames(1, kMaxScreenSide, kMaxScreenSide, DISPOSE_PREVIOUS); }, 1,
         GifProblem::none},
        {"1,000 frames of a million pixels: the budget is a sum",
         [] { return largeFrames(kMaxFrames, 1000, 1000, DISPOSE_DO_NOT); }, 24,
         GifProblem::framesTooLarge},
        {"1,000 frames as wide as a GIF allows over 16 rows: decoding counts, not what shows",
         [] { return largeFrames(kMaxFrames, 65535, 16, DISPOSE_DO_NOT); }, 22,
         GifProblem::framesTooLarge},
        {"1,000 frames of one pixel on the largest screen", pixelsOnTheLargestScreen, kMaxFrames,
         GifProblem::none},
        {"an ordinary face of 60 frames", ordinaryFace, 60, GifProblem::none},
    };
    for (const BudgetCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes = test.bytes();
        const GifSummary summary = inspectGif(std::span(bytes.constData(), bytes.size()));
        EXPECT_EQ(summary.frameCount, test.frames);
        EXPECT_EQ(summary.outcome.problem, test.problem);
        GifFrameWalk walk(bytes);
        int frames = 0;
        while (walk.next()) {
            ++frames;
        }
        EXPECT_EQ(frames, test.frames);
        EXPECT_EQ(walk.outcome().problem, test.problem);
    }
}

// Frames of every disposal on a screen much larger than the box: whole, a block cleared
// after, single pixels and rows restored after (one reaching past the screen, with clear
// pixels), a column left in place.
QByteArray mixedChangesOnALargeScreen() {
    constexpr int kWidth = 1200;
    constexpr int kHeight = 900;
    const auto filled = [](int left, int top, int width, int height, std::uint8_t index) {
        return RawImage{left,
                        top,
                        width,
                        height,
                        std::vector<std::uint8_t>(std::size_t(width) * height, index),
                        false,
                        {}};
    };
    std::vector<std::uint8_t> stripes(std::size_t{kWidth} * kHeight);
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        stripes[i] = static_cast<std::uint8_t>(i / 5 % 4);
    }
    std::vector<std::uint8_t> holes(300 * 10);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        holes[i] = static_cast<std::uint8_t>(i % 3);
    }
    return GifBytes()
        .screen(kWidth, kHeight, kColours)
        .control(DISPOSE_DO_NOT, 5)
        .image({0, 0, kWidth, kHeight, stripes, false, {}})
        .control(DISPOSE_BACKGROUND, 5)
        .image(filled(100, 80, 200, 150, 2))
        .control(DISPOSE_PREVIOUS, 5)
        .image(filled(kWidth - 1, kHeight - 1, 1, 1, 3))
        .control(DISPOSE_PREVIOUS, 5, 0)
        .image({1000, 890, 300, 10, holes, false, {}})
        .control(DISPOSE_BACKGROUND, 5)
        .image(filled(600, 450, 50, 50, 1))
        .control(DISPOSE_DO_NOT, 5)
        .image(filled(7, 0, 1, kHeight, 2))
        .trailer()
        .bytes();
}

QImage stretchedWhole(const QImage& frame) {
    return BoxedFrames(kBox).follow(frame, QRegion(frame.rect()));
}

QImage stretchedAsAStill(const QImage& frame) {
    return boxFrame(frame, kBox);
}

struct BoxCase {
    const char* name;
    std::function<QByteArray()> bytes;
    std::function<QImage(const QImage&)> whole;  // the frame over the box, from nothing
    int plays;
    int checkEvery;  // frames
};

TEST(BoxedFramesTest, EachFrameOverTheBoxIsItsWholeFrameStretched) {
    const BoxCase cases[] = {
        {"an ordinary face shows as its frames' stills would", ordinaryFace, stretchedAsAStill, 2,
         1},
        {"changes of every disposal on a large screen", mixedChangesOnALargeScreen, stretchedWhole,
         2, 1},
        {"1,000 pixels on the largest screen", pixelsOnTheLargestScreen, stretchedWhole, 1, 333},
    };
    for (const BoxCase& test : cases) {
        SCOPED_TRACE(test.name);
        GifFrameWalk walk(test.bytes());
        BoxedFrames boxed(kBox);
        for (int play = 0; play < test.plays; ++play) {
            walk.restart();
            while (walk.next()) {
                const QImage& shown = boxed.follow(walk.frame(), walk.changedArea());
                if (walk.framesShown() % test.checkEvery == 0) {
                    ASSERT_EQ(shown, test.whole(walk.frame()))
                        << "play " << play << ", frame " << walk.framesShown();
                }
            }
            EXPECT_TRUE(walk.outcome().ok());
        }
    }
}

TEST(BoxedFramesTest, ABoxPixelIsTheMeanOfTheScreenPixelsItCovers) {
    // Four times the box each way: each box pixel covers a 4 x 4 block of red and blue.
    constexpr int kScale = 4;
    QImage screen(kBox * kScale, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            screen.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFF0000 : 0xFF0000FF);
        }
    }
    BoxedFrames boxed(kBox);
    QImage shown = boxed.follow(screen, QRegion(screen.rect()));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(128, 0, 128));
    EXPECT_EQ(shown.pixel(kBox.width() - 1, kBox.height() - 1), qRgb(128, 0, 128));
    // The block under box pixel (10, 10) turns white and one red pixel of the next is
    // cleared: only their box pixels change.
    const QRect white(10 * kScale, 10 * kScale, kScale, kScale);
    for (int y = white.top(); y <= white.bottom(); ++y) {
        for (int x = white.left(); x <= white.right(); ++x) {
            screen.setPixel(x, y, 0xFFFFFFFF);
        }
    }
    const QPoint cleared(11 * kScale, 10 * kScale);
    screen.setPixel(cleared, 0);
    shown = boxed.follow(screen, QRegion(white) + QRect(cleared, QSize(1, 1)));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 255, 255));
    // Premultiplied, as the box holds it: 7 of 16 red, 8 blue, 15 opaque.
    EXPECT_EQ(reinterpret_cast<const QRgb*>(shown.constScanLine(10))[11], qRgba(112, 0, 128, 239));
    EXPECT_EQ(shown.pixel(9, 10), qRgb(128, 0, 128));
    EXPECT_EQ(shown.pixel(10, 11), qRgb(128, 0, 128));
    EXPECT_EQ(shown, stretchedWhole(screen));
}

}  // namespace
}  // namespace moxilo::animation
