#pragma once
// Playing a GIF (or a WebP, walked by libwebp on the same terms): its frames in order, one
// at a time, each composed on the logical screen as browsers show it. Only the screen, what a
// restoring frame covers, and one row of indices are held, so memory does not grow with the number
// of frames.

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <memory>
#include <optional>

#include "moxilo/animation/gif_outcome.h"

namespace moxilo::animation {

class GifRecordReader;
class FrameCanvas;
class WebpFrameWalk;

// Delays under this play as kSlowDelayMs, as in browsers.
inline constexpr int kFastestDelayMs = 20;
inline constexpr int kSlowDelayMs = 100;

class GifFrameWalk {
public:
    // Shares `bytes` (no copy). A GIF whose logical screen is past the limit gives no frame.
    explicit GifFrameWalk(QByteArray bytes);
    GifFrameWalk(GifFrameWalk&&) noexcept;
    GifFrameWalk& operator=(GifFrameWalk&&) noexcept;
    GifFrameWalk(const GifFrameWalk&) = delete;
    GifFrameWalk& operator=(const GifFrameWalk&) = delete;
    ~GifFrameWalk();

    // Composes the next frame. False at the end of the GIF, or where it fails or passes a
    // limit: outcome() then says why, and the frames given before stay valid.
    bool next();
    // Back to before the first frame, to play the GIF again.
    void restart();

    // The frame composed last (Format_ARGB32_Premultiplied, screen-sized); transparent
    // before the first next(), null when the GIF gives no frame.
    const QImage& frame() const;
    // Where the frame composed last can differ from the one before it: the whole screen for
    // the first frame of a play.
    QRegion changedArea() const;
    // How long the frame composed last shows, in milliseconds.
    int delayMs() const { return delayMs_; }
    // The number of frames composed since the start.
    int framesShown() const { return framesShown_; }

    QSize screenSize() const;
    // The NETSCAPE2.0 loop count once the walk has passed it (usually before the first
    // frame): 0 loops forever; none plays once.
    std::optional<int> loopCount() const;
    // Why the walk ended, or cannot go on; none while it can and after a whole GIF.
    const GifOutcome& outcome() const;

private:
    bool composeImage();

    QByteArray bytes_;
    std::unique_ptr<GifRecordReader> reader_;
    std::unique_ptr<FrameCanvas> canvas_;
    std::unique_ptr<WebpFrameWalk> webp_;  // set for WebP bytes, which it walks instead
    QImage noFrame_;
    std::optional<int> knownLoopCount_;  // from a walk before the last restart
    int delayMs_ = 0;
    int framesShown_ = 0;
};

}  // namespace moxilo::animation
