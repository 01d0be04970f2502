// GIF frames as the program plays and exports them: the input walked frame by frame; the
// frames it gives written again as a GIF, and that GIF walked in step with the input's
// frames: as many frames, of the screen's size, each the same as the frame written where
// the frames so far had at most 255 colours, else within the colour reduction's error.

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frame_psnr.h"
#include "fuzz_input.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/animation/gif_writer.h"

namespace {

using moxilo::fuzz::require;
namespace animation = moxilo::animation;

// Re-encoding is kept to small animations, so each input stays quick.
constexpr int kMostPixelsToWriteAgain = 128 * 128;
constexpr int kMostFramesToWriteAgain = 24;
// The reduction of a frame of many colours to 256 loses at most this much (random colours
// over the whole RGB cube lose about 27 dB).
constexpr double kLeastPsnrDb = 20.0;

bool hasAtMostColours(const QImage& frame, std::size_t most) {
    std::array<QRgb, 256> seen{};
    std::size_t count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (std::find(seen.begin(), seen.begin() + count, pixel) == seen.begin() + count) {
                if (count == most) {
                    return false;
                }
                seen[count++] = pixel;
            }
        }
    }
    return true;
}

// What the writer keeps of a frame: its colours, without alpha.
QImage asWritten(const QImage& frame) {
    return frame.convertToFormat(QImage::Format_RGB32);
}

void writeAgainAndCompare(animation::GifFrameWalk& walk) {
    QByteArray written;
    animation::GifWriter writer;
    animation::GifWriteSettings settings;
    settings.size = walk.screenSize();
    settings.loopCount = walk.loopCount();
    const auto sink = [&written](std::span<const char> bytes) {
        written.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    };
    require(writer.begin(sink, settings).ok(), "a walked screen can be written");
    walk.restart();
    int frames = 0;
    while (frames < kMostFramesToWriteAgain && walk.next()) {
        require(writer.addFrame(walk.frame(), walk.delayMs()).ok(), "a walked frame is written");
        ++frames;
    }
    require(writer.finish().ok(), "the written GIF ends");

    walk.restart();
    animation::GifFrameWalk again(written);
    require(
        animation::inspectGif(std::span(written.constData(), written.size())).frameCount == frames,
        "the probe counts the frames written");
    bool fewColoursSoFar = true;
    for (int i = 0; i < frames; ++i) {
        require(walk.next(), "the input gives its frames again after a restart");
        require(again.next(), "the written GIF gives every frame written");
        require(again.frame().size() == walk.frame().size(), "frames keep the screen's size");
        const QImage expected = asWritten(walk.frame());
        const QImage actual = asWritten(again.frame());
        fewColoursSoFar = fewColoursSoFar && hasAtMostColours(expected, 255);
        if (fewColoursSoFar) {
            require(actual == expected, "frames of at most 255 colours come back exactly");
        } else {
            require(animation::psnrDb(expected, actual) >= kLeastPsnrDb,
                    "frames come back within the reduction's error");
        }
    }
    require(!again.next() && again.outcome().ok(), "the written GIF ends after its frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    animation::GifFrameWalk walk(bytes);
    int frames = 0;
    while (walk.next()) {
        require(walk.frame().size() == walk.screenSize(), "frames are of the screen's size");
        require(walk.delayMs() >= animation::kFastestDelayMs, "no frame shows for less than 20 ms");
        ++frames;
    }
    const animation::GifSummary summary =
        animation::inspectGif(std::span(bytes.constData(), bytes.size()));
    require(summary.frameCount >= frames, "the probe sees every frame the walk gives");
    const QSize screen = walk.screenSize();
    if (frames > 0 && screen.width() * screen.height() <= kMostPixelsToWriteAgain) {
        writeAgainAndCompare(walk);
    }
    return 0;
}
