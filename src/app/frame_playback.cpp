#include "frame_playback.h"

#include <utility>

namespace moxilo::app {

QImage boxFrame(const QImage& frame, QSize boxSize) {
    return frame.size() == boxSize
               ? frame.copy()
               : frame.scaled(boxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

FramePlayback::FramePlayback(QByteArray gif, QSize boxSize)
    : gif_(gif), walk_(std::move(gif)), boxSize_(boxSize) {}

bool FramePlayback::morePlays() const {
    const std::optional<int> loops = walk_.loopCount();
    return (loops && *loops == 0) || playsEnded_ < (loops ? *loops : 0) + 1;
}

std::optional<PlayedFrame> FramePlayback::next() {
    if (!walk_.next()) {
        // A play ends at the GIF's end: it starts over while plays are left,
        // unless the walk failed or the GIF has no frame to start over with.
        const bool playEnded = walk_.outcome().ok() && walk_.framesShown() > 0;
        if (!playEnded) {
            return std::nullopt;
        }
        ++playsEnded_;
        if (!morePlays()) {
            return std::nullopt;
        }
        walk_.restart();
        if (!walk_.next()) {
            return std::nullopt;
        }
    }
    return PlayedFrame{boxFrame(walk_.frame(), boxSize_), walk_.delayMs()};
}

}  // namespace moxilo::app
