// WebP as the program takes it in: the still (or an animation's first frame) decoded within
// the allocation limit, and the frames walked as a GIF's are, within the GIF's limits.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/pictures/picture_decode.h"

namespace {

using moxilo::fuzz::require;
namespace animation = moxilo::animation;
namespace pictures = moxilo::pictures;

constexpr qsizetype kLimitBytes = qsizetype{pictures::kPictureAllocationLimitMiB} << 20;

}  // namespace

// The bound the program sets at its start, before any thread.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    pictures::limitPictureMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const char*>(data), size);
    const QImage still = pictures::decodePicture(bytes);
    require(still.isNull() || still.sizeInBytes() <= kLimitBytes,
            "a picture stays within the limit");

    const QByteArray copy(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const animation::GifSummary summary = animation::inspectGif(bytes);
    require(summary.frameCount <= animation::kMaxFrames, "the probe stops at the frame limit");
    animation::GifFrameWalk walk(copy);
    int frames = 0;
    for (int play = 0; play < 2; ++play) {
        frames = 0;
        while (walk.next()) {
            require(walk.frame().size() == walk.screenSize(), "frames are of the canvas's size");
            require(walk.screenSize().width() <= animation::kMaxScreenSide &&
                        walk.screenSize().height() <= animation::kMaxScreenSide,
                    "no frame is larger than the largest screen");
            require(walk.delayMs() >= animation::kFastestDelayMs,
                    "no frame shows for less than 20 ms");
            require(!walk.changedArea().isEmpty() || frames > 0, "the first frame changes all");
            ++frames;
        }
        walk.restart();
    }
    require(frames <= summary.frameCount, "the walk gives no frame the probe did not see");
    return 0;
}
