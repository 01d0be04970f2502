// Each frame of a GIF over the picture box is what stretching the whole frame gives, though
// only what changed is worked out again.

#include "moxilo/pictures/boxed_frames.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QImage>
#include <QRegion>

#include <functional>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"

namespace moxilo::pictures {
namespace {

using animation::GifFrameWalk;
using animation::testing::budgetColours;
using animation::testing::GifBytes;
using animation::testing::ordinaryFace;
using animation::testing::pixelsOnTheLargestScreen;
using animation::testing::RawImage;

constexpr QSize kBox(280, 220);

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
        .screen(kWidth, kHeight, budgetColours())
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
}  // namespace moxilo::pictures
