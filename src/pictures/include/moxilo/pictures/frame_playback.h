#pragma once
// The frames of an animated GIF in the order they play: each scaled to the
// picture box as a still is stretched over it, shown for its own delay, and
// the whole GIF played as many times as its loop count says, as browsers do
// (a count of n repeats it n times after the first play; 0 repeats it
// forever). The frames of the first play are kept as they are composed, up to
// kKeptFrameBytes, so that writing the picture out need not compose them again;
// past that only one frame is held at a time, so memory stays bounded however
// many frames pass. One worker at a time plays it; any thread may take the
// kept first play.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/pictures/boxed_frames.h"

namespace moxilo::pictures {

struct PlayedFrame {
    QImage image;  // box-sized
    int delayMs = 0;
};

// The most the frames of a first play take in memory while kept.
inline constexpr std::int64_t kKeptFrameBytes = std::int64_t{16} * 1024 * 1024;

class FramePlayback {
public:
    FramePlayback(QByteArray gif, QSize boxSize);

    // The next frame to show; none once the last play has ended or where the
    // GIF fails (outcome() then says why).
    std::optional<PlayedFrame> next();

    // Every frame of the first play, once it has ended whole and all of them were kept; none
    // before, or when they did not fit.
    std::optional<std::vector<PlayedFrame>> firstPlay() const;

    const animation::GifOutcome& outcome() const { return walk_.outcome(); }
    std::optional<int> loopCount() const { return walk_.loopCount(); }
    const QByteArray& gif() const { return gif_; }

private:
    bool morePlays() const;
    void keep(const PlayedFrame& played);
    // The first play ended, `whole` when it played to its end.
    void endKeeping(bool whole);

    QByteArray gif_;
    animation::GifFrameWalk walk_;
    pictures::BoxedFrames boxed_;
    int playsEnded_ = 0;
    mutable std::mutex keptLock_;
    std::vector<PlayedFrame> kept_;  // of the first play, while it is kept
    std::int64_t keptBytes_ = 0;
    bool keeping_ = true;     // until the first play ends or outgrows the budget
    bool keptWhole_ = false;  // the first play ended with every frame kept
};

}  // namespace moxilo::pictures
