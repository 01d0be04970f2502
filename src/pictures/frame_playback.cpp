#include "moxilo/pictures/frame_playback.h"

#include <utility>

namespace moxilo::pictures {

FramePlayback::FramePlayback(QByteArray gif, QSize boxSize)
    : gif_(gif), walk_(std::move(gif)), boxed_(boxSize) {}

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
    return PlayedFrame{boxed_.follow(walk_.frame(), walk_.changedArea()), walk_.delayMs()};
}

}  // namespace moxilo::pictures
