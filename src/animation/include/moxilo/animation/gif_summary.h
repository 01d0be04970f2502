#pragma once
// A quick look at a GIF before playing it: its size, how many frames and loops, and whether
// it passes a limit, found by walking its records without decoding any picture data.

#include <QSize>

#include <optional>
#include <span>

#include "moxilo/animation/gif_outcome.h"

namespace moxilo::animation {

struct GifSummary {
    // Why the GIF cannot be played whole (a limit, a cut or damaged stream); none when it can.
    GifOutcome outcome;
    QSize screenSize;
    // The frames found before the end or the first limit passed (at most kMaxFrames).
    int frameCount = 0;
    // The NETSCAPE2.0 loop count: 0 loops forever; none plays once.
    std::optional<int> loopCount;

    bool animated() const { return frameCount > 1; }
};

// WebP bytes are looked over as well, through libwebp's demuxer, on the same terms.
GifSummary inspectGif(std::span<const char> bytes);

}  // namespace moxilo::animation
