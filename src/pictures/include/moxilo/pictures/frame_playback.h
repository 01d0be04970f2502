#pragma once
// The frames of an animated GIF in the order they play: each scaled to the
// picture box as a still is stretched over it, shown for its own delay, and
// the whole GIF played as many times as its loop count says, as browsers do
// (a count of n repeats it n times after the first play; 0 repeats it
// forever). Only one frame is held at a time, so memory stays flat however
// many frames pass. Not shared between threads: one worker at a time uses it.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/pictures/boxed_frames.h"

namespace moxilo::pictures {

struct PlayedFrame {
    QImage image;  // box-sized
    int delayMs = 0;
};

class FramePlayback {
public:
    FramePlayback(QByteArray gif, QSize boxSize);

    // The next frame to show; none once the last play has ended or where the
    // GIF fails (outcome() then says why).
    std::optional<PlayedFrame> next();

    const animation::GifOutcome& outcome() const { return walk_.outcome(); }
    std::optional<int> loopCount() const { return walk_.loopCount(); }
    const QByteArray& gif() const { return gif_; }

private:
    bool morePlays() const;

    QByteArray gif_;
    animation::GifFrameWalk walk_;
    pictures::BoxedFrames boxed_;
    int playsEnded_ = 0;
};

}  // namespace moxilo::pictures
