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
            endKeeping(false);
            return std::nullopt;
        }
        ++playsEnded_;
        endKeeping(true);
        if (!morePlays()) {
            return std::nullopt;
        }
        walk_.restart();
        if (!walk_.next()) {
            return std::nullopt;
        }
    }
    PlayedFrame played{boxed_.follow(walk_.frame(), walk_.changedArea()), walk_.delayMs()};
    keep(played);
    return played;
}

void FramePlayback::keep(const PlayedFrame& played) {
    if (!keeping_) {
        return;
    }
    const std::lock_guard lock(keptLock_);
    keptBytes_ += played.image.sizeInBytes();
    if (keptBytes_ > kKeptFrameBytes) {
        keeping_ = false;
        kept_ = {};
        return;
    }
    kept_.push_back(played);  // shares the image, which nobody changes
}

void FramePlayback::endKeeping(bool whole) {
    if (keeping_) {
        const std::lock_guard lock(keptLock_);
        keeping_ = false;
        keptWhole_ = whole;
        if (!whole) {
            kept_ = {};
        }
    }
}

std::optional<std::vector<PlayedFrame>> FramePlayback::firstPlay() const {
    const std::lock_guard lock(keptLock_);
    return keptWhole_ ? std::optional(kept_) : std::nullopt;
}

}  // namespace moxilo::pictures
