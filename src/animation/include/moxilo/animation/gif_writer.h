#pragma once
// Writing composed frames out as an animated GIF, one frame at a time: each frame gets a
// palette of its own, and only the part that changed since the frame before is written,
// with the unchanged pixels in it left transparent, so files stay small. Only the frame
// added last (and those being reduced at once) are kept, so memory does not grow with the
// number of frames.

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "moxilo/animation/gif_outcome.h"

class QIODevice;

namespace moxilo::animation {

// Takes the next bytes of the file; false when it could not.
using GifByteSink = std::function<bool(std::span<const char> bytes)>;
// Told after each frame written: how many are done, of how many the caller announced.
using GifWriteProgress = std::function<void(int framesDone, int frameTotal)>;

struct GifWriteSettings {
    QSize size;                    // every frame's size, at most kMaxScreenSide a side
    std::optional<int> loopCount;  // 0 loops forever; none plays once
    int frameTotal = 0;            // only passed on to progress
    std::stop_token stop;          // checked before each frame and before the end
    // Frames reduced to their palettes at once, each on a thread of its own; the file is the
    // same whatever the number. With more than one, a frame is written (and progress told)
    // when a later frame comes or at the end, so up to framesAtOnce - 1 frames after it is
    // added.
    int framesAtOnce = 1;
    GifWriteProgress progress;
};

// As many frames at once as this machine has cores, within reason.
int framesAtOnceHere();

class GifWriter {
public:
    GifWriter();
    GifWriter(GifWriter&&) noexcept;
    GifWriter& operator=(GifWriter&&) noexcept;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter();

    // Starts a file: the header, the screen, the loop count.
    GifOutcome begin(GifByteSink sink, GifWriteSettings settings);
    // The same into a device open for writing, which must outlive the writer's use of it.
    GifOutcome begin(QIODevice& device, GifWriteSettings settings);
    // Writes one composed frame, shown for `delayMs` (written in hundredths of a second,
    // rounded; at least kFastestDelayMs, since browsers slow anything faster down to
    // kSlowDelayMs). Alpha is dropped: frames are written opaque.
    GifOutcome addFrame(const QImage& frame, int delayMs);
    // Ends the file.
    GifOutcome finish();

    // The first thing that went wrong; once anything has, or the caller stopped the write,
    // nothing more is written and every call gives it back. Calls with no file begun (or
    // after finish) give notWriting.
    const GifOutcome& outcome() const;

private:
    struct Output;
    std::unique_ptr<Output> output_;
};

}  // namespace moxilo::animation
