// Writing frames: what giflib reads back from the file, frame by frame, and the frames
// the walk composes from it.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <numeric>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "frame_psnr.h"
#include "gif_handles.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/animation/gif_writer.h"

namespace moxilo::animation {
namespace {

// Every frame in these tests is 40 x 30, the size settingsFor gives.
constexpr QSize kSize(40, 30);

// A frame of `colours` + 1 colours: a backdrop of `colours` bands and a white square at `x`.
QImage bandsWithSquare(int colours, int x) {
    QImage frame(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y) {
        for (int column = 0; column < kSize.width(); ++column) {
            // The red channel equals the band, so the bands are distinct and none is white. With
            // 255 bands, bands 0..254 plus white fill all 256 entries a GIF map holds. 1200 pixels
            // are enough for every band to appear.
            const int band = (y * kSize.width() + column) % colours;
            frame.setPixel(column, y, qRgb(band, 255 - band, (band * 7) % 256));
        }
    }
    // The white square spans columns x..x+5 and rows 10..15, so callers keep x at 34 or less.
    for (int y = 10; y < 16; ++y) {
        for (int column = x; column < x + 6; ++column) {
            frame.setPixel(column, y, qRgb(255, 255, 255));
        }
    }
    return frame;
}

// A photo-like frame: smooth gradients with a fixed grain, and a moving dark disc.
QImage photoLike(int step) {
    QImage frame(kSize, QImage::Format_RGB32);
    // The fixed seed makes the grain the same on every call, so between steps only the disc
    // changes.
    std::uint32_t grain = 12345;
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            // A linear congruential step. Bits 16 and up, taken mod 17 and shifted, give noise
            // from -8 to 8.
            grain = grain * 1103515245U + 12345U;
            const int noise = static_cast<int>((grain >> 16) % 17) - 8;
            const auto channel = [&](int value) { return std::clamp(value + noise, 0, 255); };
            // The disc has radius 6 (36 is 6 squared) and its centre is at (8 + 3 * step, 15). At
            // step 6 the centre is x = 26.
            const int cx = x - 8 - step * 3;
            const int cy = y - 15;
            const bool inDisc = cx * cx + cy * cy < 36;
            frame.setPixel(x, y,
                           inDisc ? qRgb(20, 30, 40)
                                  : qRgb(channel(x * 6), channel(y * 8), channel(128 + x - y)));
        }
    }
    return frame;
}

GifWriteSettings settingsFor(std::optional<int> loops = 0) {
    GifWriteSettings settings;
    settings.size = kSize;
    settings.loopCount = loops;
    return settings;
}

// A sink that adds what it takes to `bytes`.
GifByteSink appendingTo(QByteArray& bytes) {
    // The lambda keeps a reference to `bytes`, so the array must outlive the writer. Returning
    // true reports that the whole chunk was taken.
    return [&bytes](std::span<const char> data) {
        bytes.append(data.data(), static_cast<qsizetype>(data.size()));
        return true;
    };
}

// Runs begin, then each addFrame, then finish, all with one delay, and expects every call to
// succeed.
QByteArray written(const std::vector<QImage>& frames, GifWriteSettings settings,
                   int delayMs = 100) {
    QByteArray bytes;
    GifWriter writer;
    EXPECT_TRUE(writer.begin(appendingTo(bytes), std::move(settings)).ok());
    for (const QImage& frame : frames) {
        EXPECT_TRUE(writer.addFrame(frame, delayMs).ok());
    }
    EXPECT_TRUE(writer.finish().ok());
    return bytes;
}

std::vector<QImage> walked(const QByteArray& bytes) {
    GifFrameWalk walk(bytes);
    std::vector<QImage> frames;
    while (walk.next()) {
        frames.push_back(walk.frame());
    }
    EXPECT_TRUE(walk.outcome().ok()) << walk.outcome().reason();
    return frames;
}

// What giflib's own whole-file reader finds in the file, frame by frame.
struct FileFrame {
    QRect area;
    GraphicsControlBlock control{};
    std::vector<GifPixelType> indices;
    std::vector<QRgb> colours;
};

// The file is read with giflib's whole-file reader instead of the walk under test, so the writer's
// output is checked by a separate decoder.
std::vector<FileFrame> readByGiflib(const QByteArray& bytes) {
    struct Reading {
        const QByteArray* bytes;
        qsizetype at = 0;
    } reading{&bytes};
    int error = 0;
    GifDecoderHandle gif(DGifOpen(
        &reading,
        [](GifFileType* file, GifByteType* into, int wanted) {
            // The callback is a captureless lambda, so it reaches the Reading through the UserData
            // pointer that DGifOpen was given.
            auto& source = *static_cast<Reading*>(file->UserData);
            // The copy is capped at what remains, so a request past the end returns fewer bytes,
            // and zero once the end is reached.
            const int given =
                static_cast<int>(std::min<qsizetype>(wanted, source.bytes->size() - source.at));
            std::copy_n(source.bytes->constData() + source.at, given, into);
            source.at += given;
            return given;
        },
        &error));
    EXPECT_NE(gif, nullptr);
    EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK);
    std::vector<FileFrame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        FileFrame frame;
        frame.area = QRect(image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                           image.ImageDesc.Height);
        DGifSavedExtensionToGCB(gif.get(), i, &frame.control);
        frame.indices.assign(image.RasterBits,
                             image.RasterBits + static_cast<std::ptrdiff_t>(frame.area.width()) *
                                                    frame.area.height());
        // Only the frame's local map is read, so a frame that uses the global map gets an empty
        // colour list.
        const ColorMapObject* map = image.ImageDesc.ColorMap;
        for (int c = 0; map != nullptr && c < map->ColorCount; ++c) {
            frame.colours.push_back(
                qRgb(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

TEST(GifWriterTest, FramesOfFewColoursComeBackExactly) {
    // 256 colours in the first frame (no transparent index needed), fewer changed later.
    const std::vector<QImage> frames = {bandsWithSquare(255, 2), bandsWithSquare(255, 10),
                                        bandsWithSquare(255, 20)};
    // Each decoded frame must equal its source exactly after conversion to RGB32, so the writer
    // may drop no colour.
    const std::vector<QImage> decoded = walked(written(frames, settingsFor()));
    ASSERT_EQ(decoded.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(decoded[i].convertToFormat(QImage::Format_RGB32), frames[i]) << "frame " << i;
    }
}

TEST(GifWriterTest, PhotoLikeFramesComeBackWithinTheReductionsError) {
    std::vector<QImage> frames;
    for (int step = 0; step < 6; ++step) {
        frames.push_back(photoLike(step));
    }
    const std::vector<QImage> decoded = walked(written(frames, settingsFor()));
    ASSERT_EQ(decoded.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Photo-like frames have more than 256 colours and must be reduced, yet each must still
        // reach 32 dB against its source. The checked pixel must come out opaque.
        EXPECT_GE(psnrDb(frames[i], decoded[i]), 32.0) << "frame " << i;
        EXPECT_EQ(qAlpha(decoded[i].pixel(5, 5)), 255);
    }
}

TEST(GifWriterTest, OnlyTheChangedAreaIsWrittenWithTheUnchangedPixelsTransparent) {
    QImage first = bandsWithSquare(50, 2);
    QImage second = first;
    for (int y = 7; y < 11; ++y) {
        for (int x = 10; x < 15; ++x) {
            second.setPixel(x, y, qRgb(0, 0, 200 + x));
        }
    }
    // The changed block is x 10..14, y 7..10. The kept pixel (12, 8) sits at x = 2, y = 1 inside
    // it, which is the index checked for transparency below.
    second.setPixel(12, 8, first.pixel(12, 8));  // one pixel inside the area stays
    const std::vector<FileFrame> frames = readByGiflib(written({first, second}, settingsFor()));
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].area, QRect(QPoint(0, 0), kSize));
    EXPECT_EQ(frames[0].control.TransparentColor, NO_TRANSPARENT_COLOR);
    const FileFrame& changed = frames[1];
    // The rectangle is exactly the bounding box of the changes, and "do not dispose" keeps frame 1
    // under its transparent pixels.
    EXPECT_EQ(changed.area, QRect(10, 7, 5, 4));
    EXPECT_EQ(changed.control.DisposalMode, DISPOSE_DO_NOT);
    ASSERT_NE(changed.control.TransparentColor, NO_TRANSPARENT_COLOR);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const GifPixelType index = changed.indices[static_cast<std::size_t>(y * 5 + x)];
            if (x == 2 && y == 1) {
                EXPECT_EQ(index, changed.control.TransparentColor);
            } else {
                // This assertion fails when the frame has no local map, so the test requires the
                // changed frame to carry its own map.
                ASSERT_LT(index, changed.colours.size());
                EXPECT_EQ(changed.colours[index], second.pixel(10 + x, 7 + y));
            }
        }
    }
}

TEST(GifWriterTest, TheSamePictureAgainIsOneTransparentPixel) {
    // The repeated frame must be written as a 1 x 1 rectangle at the origin that holds only the
    // transparent index. The walk must still show the whole picture.
    const QImage frame = bandsWithSquare(3, 4);
    const QByteArray bytes = written({frame, frame}, settingsFor());
    const std::vector<FileFrame> frames = readByGiflib(bytes);
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[1].area, QRect(0, 0, 1, 1));
    EXPECT_EQ(frames[1].indices.front(), frames[1].control.TransparentColor);
    const std::vector<QImage> decoded = walked(bytes);
    ASSERT_EQ(decoded.size(), 2U);
    EXPECT_EQ(decoded[1].convertToFormat(QImage::Format_RGB32), frame);
}

TEST(GifWriterTest, DelaysAreWrittenInRoundedHundredthsNoFasterThanBrowsersPlay) {
    // Each pair gives milliseconds and the hundredths expected. Rounding is to the nearest value
    // (24 gives 2, 25 gives 3, 35 gives 4), and 0, 10 and -5 are raised to 2, which is 20 ms.
    // 700000 is capped at 65535, the largest 16-bit value.
    const std::pair<int, int> cases[] = {{0, 2},  {10, 2},     {24, 2}, {25, 3},        {34, 3},
                                         {35, 4}, {1000, 100}, {-5, 2}, {700000, 65535}};
    for (const auto& [ms, hundredths] : cases) {
        const std::vector<FileFrame> frames =
            readByGiflib(written({bandsWithSquare(4, 0)}, settingsFor(), ms));
        ASSERT_EQ(frames.size(), 1U);
        EXPECT_EQ(frames[0].control.DelayTime, hundredths) << ms << " ms";
    }
}

TEST(GifWriterTest, FrameCountDelaysAndLoopCountSurviveTheRoundTrip) {
    // Forever, no loop extension, and three loops must each come back through the probe. The 70 ms
    // delay, 7 hundredths, must come back for every walked frame.
    for (const std::optional<int> loops :
         {std::optional<int>(0), std::optional<int>(), std::optional<int>(3)}) {
        const QByteArray bytes =
            written({bandsWithSquare(4, 0), bandsWithSquare(4, 8), bandsWithSquare(4, 16)},
                    settingsFor(loops), 70);
        const GifSummary summary = inspectGif(std::span(bytes.constData(), bytes.size()));
        EXPECT_TRUE(summary.outcome.ok());
        EXPECT_EQ(summary.frameCount, 3);
        EXPECT_EQ(summary.screenSize, kSize);
        EXPECT_EQ(summary.loopCount, loops);
        GifFrameWalk walk(bytes);
        while (walk.next()) {
            EXPECT_EQ(walk.delayMs(), 70);
        }
        EXPECT_EQ(walk.framesShown(), 3);
    }
}

TEST(GifWriterTest, ProgressIsToldAfterEachFrameAndAStopEndsTheWrite) {
    std::stop_source stop;
    std::vector<std::pair<int, int>> progress;
    GifWriteSettings settings = settingsFor();
    settings.frameTotal = 5;
    settings.stop = stop.get_token();
    // The stop is requested inside the progress call for frame 2, so the third addFrame is the
    // first call to see it.
    settings.progress = [&](int done, int total) {
        progress.emplace_back(done, total);
        if (done == 2) {
            stop.request_stop();
        }
    };
    QByteArray bytes;
    GifWriter writer;
    ASSERT_TRUE(writer
                    .begin(
                        [&bytes](std::span<const char> data) {
                            bytes.append(data.data(), static_cast<qsizetype>(data.size()));
                            return true;
                        },
                        std::move(settings))
                    .ok());
    EXPECT_TRUE(writer.addFrame(bandsWithSquare(4, 0), 100).ok());
    EXPECT_TRUE(writer.addFrame(bandsWithSquare(4, 8), 100).ok());
    const qsizetype sizeWhenStopped = bytes.size();
    // After the stop, addFrame, finish and outcome all report stopped.
    EXPECT_EQ(writer.addFrame(bandsWithSquare(4, 16), 100).problem, GifProblem::stopped);
    EXPECT_EQ(writer.finish().problem, GifProblem::stopped);
    EXPECT_EQ(writer.outcome().problem, GifProblem::stopped);
    EXPECT_EQ(bytes.size(), sizeWhenStopped);  // no third frame, no trailer
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
    GifFrameWalk walk(bytes);
    EXPECT_TRUE(walk.next());
    EXPECT_TRUE(walk.next());
    EXPECT_FALSE(walk.next());
    // A file that ends without its trailer still walks to its two frames, then ends cutShort.
    EXPECT_EQ(walk.outcome().problem, GifProblem::cutShort);
}

// Frames of every kind the writer meets: photo-like ones reduced to a palette, one of few
// colours kept exactly, the same picture again.
std::vector<QImage> mixedFrames() {
    std::vector<QImage> frames;
    frames.reserve(9);
    for (int step = 0; step < 6; ++step) {
        frames.push_back(photoLike(step));
    }
    // The two identical frames make the second one be written as a single transparent pixel.
    // photoLike(7) afterwards needs reducing again.
    frames.push_back(bandsWithSquare(4, 0));
    frames.push_back(bandsWithSquare(4, 0));
    frames.push_back(photoLike(7));
    return frames;
}

TEST(GifWriterTest, FramesReducedAtOnceGiveTheSameFileAndProgressInOrder) {
    const std::vector<QImage> frames = mixedFrames();
    const QByteArray oneAtATime = written(frames, settingsFor());
    // Every framesAtOnce value, including 100, more than the nine frames, must produce the
    // one-at-a-time file byte for byte, with progress counting 1 to 9 in order.
    for (const int atOnce : {2, 3, 8, 100}) {
        GifWriteSettings settings = settingsFor();
        settings.framesAtOnce = atOnce;
        settings.frameTotal = static_cast<int>(frames.size());
        std::vector<int> done;
        settings.progress = [&done](int framesDone, int) { done.push_back(framesDone); };
        EXPECT_EQ(written(frames, std::move(settings)), oneAtATime) << atOnce << " at once";
        std::vector<int> expected(frames.size());
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(done, expected) << atOnce << " at once";
    }
}

TEST(GifWriterTest, AStopEndsAWriteOfFramesReducedAtOnceAfterTheFramesWritten) {
    std::stop_source stop;
    GifWriteSettings settings = settingsFor();
    settings.framesAtOnce = 3;
    settings.stop = stop.get_token();
    settings.progress = [&stop](int framesDone, int) {
        if (framesDone == 2) {
            stop.request_stop();
        }
    };
    QByteArray bytes;
    GifWriter writer;
    ASSERT_TRUE(writer.begin(appendingTo(bytes), std::move(settings)).ok());
    GifOutcome outcome;
    // The loop goes on until the first addFrame that fails, or eight frames. The walk below must
    // find only the two frames written before the stop.
    for (int step = 0; step < 8 && outcome.ok(); ++step) {
        outcome = writer.addFrame(photoLike(step), 100);
    }
    EXPECT_EQ(outcome.problem, GifProblem::stopped);
    EXPECT_EQ(writer.finish().problem, GifProblem::stopped);
    GifFrameWalk walk(bytes);
    EXPECT_TRUE(walk.next());
    EXPECT_TRUE(walk.next());
    EXPECT_FALSE(walk.next());
    EXPECT_EQ(walk.outcome().problem, GifProblem::cutShort);
}

TEST(GifWriterTest, CallsOutOfTurnOrWithTheWrongFrameAreRefused) {
    GifWriter idle;
    // A writer that was never begun refuses both addFrame and finish.
    EXPECT_EQ(idle.addFrame(bandsWithSquare(4, 0), 100).problem, GifProblem::notWriting);
    EXPECT_EQ(idle.finish().problem, GifProblem::notWriting);

    const auto discard = [](std::span<const char>) { return true; };
    GifWriter writer;
    ASSERT_TRUE(writer.begin(discard, settingsFor()).ok());
    // A 41 x 30 frame against 40 x 30 settings is refused. After that, even a frame of the right
    // size gets frameSizeMismatch.
    EXPECT_EQ(writer.addFrame(QImage(41, 30, QImage::Format_RGB32), 100).problem,
              GifProblem::frameSizeMismatch);
    EXPECT_EQ(writer.addFrame(bandsWithSquare(4, 0), 100).problem, GifProblem::frameSizeMismatch);

    GifWriter finished;
    ASSERT_TRUE(finished.begin(discard, settingsFor()).ok());
    EXPECT_TRUE(finished.finish().ok());
    EXPECT_EQ(finished.addFrame(bandsWithSquare(4, 0), 100).problem, GifProblem::notWriting);

    GifWriteSettings tooLarge = settingsFor();
    // A width one past kMaxScreenSide is refused by begin itself.
    tooLarge.size = QSize(kMaxScreenSide + 1, 10);
    EXPECT_EQ(GifWriter().begin(discard, tooLarge).problem, GifProblem::screenTooLarge);
}

TEST(GifWriterTest, AnOutputThatStopsTakingBytesFailsTheWrite) {
    qsizetype room = 900;
    GifWriter writer;
    // The sink takes 900 bytes in all and returns false once a chunk passes that total. Photo-like
    // frames go past it within five frames, and finish then repeats writeFailed.
    const auto smallSink = [&room](std::span<const char> data) {
        room -= static_cast<qsizetype>(data.size());
        return room >= 0;
    };
    ASSERT_TRUE(writer.begin(smallSink, settingsFor()).ok());
    GifOutcome outcome;
    for (int step = 0; step < 5 && outcome.ok(); ++step) {
        outcome = writer.addFrame(photoLike(step), 100);
    }
    EXPECT_EQ(outcome.problem, GifProblem::writeFailed);
    EXPECT_EQ(writer.finish().problem, GifProblem::writeFailed);
}

TEST(GifWriterTest, WritesIntoADevice) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    GifWriter writer;
    // The QIODevice overload writes into the open buffer. The result starts with the GIF89a
    // header, ends with the ';' trailer and walks to one frame.
    ASSERT_TRUE(writer.begin(buffer, settingsFor()).ok());
    ASSERT_TRUE(writer.addFrame(bandsWithSquare(4, 0), 100).ok());
    ASSERT_TRUE(writer.finish().ok());
    EXPECT_TRUE(buffer.data().startsWith("GIF89a"));
    EXPECT_TRUE(buffer.data().endsWith(';'));
    EXPECT_EQ(walked(buffer.data()).size(), 1U);
}

}  // namespace
}  // namespace moxilo::animation
