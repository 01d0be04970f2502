// A picture read in shows still or moving: a GIF of more than one frame moves
// when it is whole and within the limits, playing each frame over the box for
// its own delay as often as its loop count says; otherwise the still decoder's
// picture shows, with the reason when the GIF was past a limit or damaged.

#include "moxilo/pictures/shown_picture.h"

#include <QImage>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_outcome.h"
#include "moxilo/pictures/frame_playback.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "webp_bytes.h"

namespace moxilo::pictures {
namespace {

using animation::testing::filledImage;
using animation::testing::GifBytes;
using animation::testing::movingGif;
using animation::testing::movingWebp;
using animation::testing::primaryColours;
using animation::testing::tinyFrames;

// Red, green and blue: the colours a moving WebP's frames take in turn.
std::vector<QRgb> rgb() {
    // Only the first three primary colours are kept, one for each frame of the three-frame WebP
    // cases.
    std::vector<QRgb> colours = primaryColours();
    colours.resize(3);
    return colours;
}
// Opaque red in Qt's ARGB order; the moving cases expect it at the top-left of their first frame.
constexpr QRgb kRed = 0xFFFF0000;

// Qt picks the decoder from the bytes themselves; a case that does not move must get exactly this
// picture back from shownPictureOf.
QImage decodedStill(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

// Delays are given in hundredths of a second, as a GIF stores them; a loop count of none plays
// once, one plays twice, and zero plays without end.
struct PlaybackCase {
    const char* name;
    std::vector<int> delaysHundredths;
    std::optional<int> loops;
    std::vector<int> expectedDelaysMs;  // every frame played, in order
};

class FramePlaybackTest : public ::testing::TestWithParam<PlaybackCase> {};

// Each frame is played stretched over a 6 x 3 box, so the pixel at (5, 2) is the box's
// bottom-right corner.
TEST_P(FramePlaybackTest, PlaysEachFrameForItsDelayAsOftenAsTheLoopCountSays) {
    const PlaybackCase& played = GetParam();
    const QSize box(6, 3);
    FramePlayback playback(movingGif(played.delaysHundredths, played.loops), box);
    std::vector<int> delays;
    // Five more frames than expected are allowed, so a playback that fails to end shows up as
    // extra delays instead of hanging the test.
    const std::size_t bound = played.expectedDelaysMs.size() + 5;
    for (std::size_t i = 0; i < bound; ++i) {
        const std::optional<PlayedFrame> frame = playback.next();
        if (!frame) {
            break;
        }
        ASSERT_EQ(frame->image.size(), box) << "stretched over the box";
        // Colours follow the frame index through the GIF's own frames, then through the first
        // three primary colours; with delays {5, 30} and one loop, frame 2 gives 2 % 2 = 0 and so
        // the first colour again.
        const QRgb expected = primaryColours()[i % played.delaysHundredths.size() % 3];
        EXPECT_EQ(frame->image.pixel(5, 2), expected) << "frame " << i;
        delays.push_back(frame->delayMs);
    }
    EXPECT_EQ(delays, played.expectedDelaysMs);
    EXPECT_TRUE(playback.outcome().ok());
}

// A delay times ten gives milliseconds, so 5 becomes 50 and 30 becomes 300; a delay of zero is
// played as 100 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramePlaybackTest,
    ::testing::Values(
        PlaybackCase{"NoLoopCountPlaysOnce", {5, 30, 1}, std::nullopt, {50, 300, 100}},
        PlaybackCase{"LoopCountOneRepeatsOnce", {5, 30}, 1, {50, 300, 50, 300}},
        PlaybackCase{"ZeroDelaysPlayAtATenthOfASecond", {0, 0, 1}, std::nullopt, {100, 100, 100}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Forty-one frames is far past one play of two frames, so an end to playback would show here.
TEST(FramePlaybackTest, LoopCountZeroGoesRoundWithoutEnd) {
    FramePlayback playback(movingGif({4, 6}, 0), QSize(4, 4));
    for (int i = 0; i < 41; ++i) {
        const std::optional<PlayedFrame> frame = playback.next();
        ASSERT_TRUE(frame.has_value()) << "ended at frame " << i;
        EXPECT_EQ(frame->delayMs, i % 2 == 0 ? 40 : 60);
    }
}

// The first play is kept for writing the picture out: whole once it has ended, the same
// frames playback gave, and never past the budget.
TEST(FramePlaybackTest, TheFirstPlayIsKeptOnceItHasEndedWhole) {
    FramePlayback playback(movingGif({4, 6, 8}, 0), QSize(6, 3));
    std::vector<PlayedFrame> shown;
    for (int i = 0; i < 3; ++i) {
        std::optional<PlayedFrame> frame = playback.next();
        ASSERT_TRUE(frame.has_value());
        // The first play is not yet known to be whole while its own frames are still being played.
        EXPECT_FALSE(playback.firstPlay().has_value()) << "kept before its end, frame " << i;
        shown.push_back(std::move(*frame));
    }
    // Only the fourth call, which starts the second play, marks the first play as ended.
    ASSERT_TRUE(playback.next().has_value());  // the second play begins
    const std::optional<std::vector<PlayedFrame>> kept = playback.firstPlay();
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ((*kept)[i].image, shown[i].image) << "frame " << i;
        EXPECT_EQ((*kept)[i].delayMs, shown[i].delayMs) << "frame " << i;
    }
}

TEST(FramePlaybackTest, AFirstPlayPastTheBudgetIsNotKept) {
    // Three frames of 1200 x 1200 take about 17 MB.
    FramePlayback playback(movingGif({4, 6, 8}, 0), QSize(1200, 1200));
    // A fourth call is needed to pass the end of the first play, which is the point where a kept
    // copy would otherwise appear.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(playback.next().has_value());
    }
    EXPECT_FALSE(playback.firstPlay().has_value());
}

// Why a picture that would move shows still.
enum class Still { no, pastALimit, damaged };

// A picture that shows still for an ordinary reason, such as a single frame or a PNG, also maps to
// no, because its outcome is ok.
Still stillFor(const animation::GifOutcome& because) {
    if (because.ok()) {
        return Still::no;
    }
    return because.overLimit() ? Still::pastALimit : Still::damaged;
}

struct ShowCase {
    const char* name;
    // Made when the case runs: some pictures take long to make, and listing the
    // tests must stay quick.
    std::function<QByteArray()> bytes;
    bool moves;
    Still why;
};

class ShownPictureTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShownPictureTest, MovesOnlyWhenWholeAndWithinTheLimits) {
    const ShowCase& shown = GetParam();
    const QByteArray bytes = shown.bytes();
    const QImage still = decodedStill(bytes);
    const ShownPicture picture = shownPictureOf(still, bytes, QSize(8, 8));
    EXPECT_EQ(picture.playback != nullptr, shown.moves);
    EXPECT_EQ(stillFor(picture.stillBecause), shown.why) << picture.stillBecause.reason();
    if (shown.moves) {
        EXPECT_EQ(picture.picture.size(), QSize(8, 8));
        EXPECT_EQ(picture.picture.pixel(0, 0), kRed) << "the first frame";
        EXPECT_EQ(picture.delayMs, 70);
    } else {
        EXPECT_EQ(picture.picture, still) << "the still decoder's picture, as before";
    }
}

// Dropping the last six bytes leaves the end of the data missing, which the cases expect to be
// reported as damage rather than as a limit.
QByteArray cutShort(QByteArray bytes) {
    bytes.chop(6);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownPictureTest,
    ::testing::Values(
        ShowCase{"MovingGif",
                 [] {
                     // The GIF cases use three frames of 7 hundredths of a second each, which
                     // gives the 70 ms the moving check expects; the WebP cases give 70 ms
                     // directly.
                     return movingGif({7, 7, 7}, 0);
                 },
                 true, Still::no},
        ShowCase{"OneFrameGif", [] { return movingGif({7}, 0); }, false, Still::no},
        ShowCase{
            "Png",
            [] { return test_pictures::encodedPicture(QImage(3, 3, QImage::Format_RGB32), "PNG"); },
            false, Still::no},
        ShowCase{"OverAThousandFrames", [] { return tinyFrames(animation::kMaxFrames + 1); }, false,
                 Still::pastALimit},
        ShowCase{"ScreenPastTheLimit",
                 [] {
                     // The screen is one wider than the limit, but its two frames are only one
                     // pixel each, so only the screen width can make this GIF show still.
                     return GifBytes()
                         .screen(animation::kMaxScreenSide + 1, 4, primaryColours())
                         .image(filledImage(1, 1, 0))
                         .image(filledImage(1, 1, 1))
                         .trailer()
                         .bytes();
                 },
                 false, Still::pastALimit},
        ShowCase{"CutShort",
                 [] {
                     return cutShort(movingGif({7, 7, 7}, 0));
                 },
                 false, Still::damaged},
        ShowCase{"MovingWebp",
                 [] {
                     return movingWebp({70, 70, 70}, 0, rgb());
                 },
                 true, Still::no},
        ShowCase{"OneFrameWebp", [] { return movingWebp({70}, 0, rgb()); }, false, Still::no},
        ShowCase{
            "WebpOverAThousandFrames",
            [] { return movingWebp(std::vector<int>(animation::kMaxFrames + 1, 50), 0, rgb()); },
            false, Still::pastALimit},
        ShowCase{"CutShortWebp",
                 [] {
                     return cutShort(movingWebp({70, 70, 70}, 0, rgb()));
                 },
                 false, Still::damaged}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(WholeGifBudgetTest, AGifTooMuchWorkAsAWholeShowsStillWithTheReason) {
    const QSize largest(animation::kMaxScreenSide, animation::kMaxScreenSide);
    const QImage still(4, 4, QImage::Format_RGB32);
    // The whole-GIF limit must be passed with either disposal method, whether or not earlier
    // frames must be kept to restore them.
    for (const int disposal : {DISPOSE_PREVIOUS, DISPOSE_DO_NOT}) {
        // There are as many frames as the frame limit allows, each the size of the largest allowed
        // screen, so no single limit is crossed; only their sum is too much.
        const QByteArray bytes =
            animation::testing::repeatedFrames(largest, animation::kMaxFrames, largest, disposal);
        const ShownPicture picture = shownPictureOf(still, bytes, QSize(280, 220));
        EXPECT_EQ(picture.playback, nullptr) << disposal;
        EXPECT_TRUE(picture.stillBecause.overLimit());
        EXPECT_EQ(picture.stillBecause.reason(), "各帧合计超过 2400 万像素");
        EXPECT_EQ(picture.picture, still);
    }
    // The same screen and frame count with one-pixel frames stays within the budget, so this GIF
    // moves and is scaled to the 280 x 220 box.
    const QByteArray pixels =
        animation::testing::repeatedFrames(largest, animation::kMaxFrames, QSize(1, 1), 0);
    const ShownPicture moving = shownPictureOf(still, pixels, QSize(280, 220));
    EXPECT_NE(moving.playback, nullptr);
    EXPECT_EQ(moving.picture.size(), QSize(280, 220));
}

}  // namespace
}  // namespace moxilo::pictures
