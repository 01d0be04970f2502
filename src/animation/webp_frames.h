#pragma once
// WebP, still or animated, played on the same terms as a GIF: the canvas, the frame count and
// every frame's place are looked over through libwebp's demuxer before any pixel is decoded,
// so a file past a limit costs no decode; the frames are then composed by libwebp's animation
// decoder and handed on one at a time, with what changed, as a GIF walk hands its frames on.

#include <webp/demux.h>

#include <QImage>
#include <QRect>
#include <QRegion>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "moxilo/animation/gif_outcome.h"
#include "moxilo/animation/gif_summary.h"

namespace moxilo::animation {

// The bytes begin as a WebP file does ("RIFF", a size, "WEBP").
bool isWebp(std::span<const char> bytes);

// What a frame leaves for the next one to change.
struct WebpFramePlace {
    QRect area;                // on the canvas
    bool disposeToBackground;  // cleared to transparent before the next frame
};

struct WebpLook {
    GifSummary summary;
    // The frames a play may compose: those before the first limit passed.
    std::vector<WebpFramePlace> places;
};

// The look, without decoding: a truncated file is cut short, a file the demuxer refuses
// (a frame outside the canvas, a chunk of the wrong size) damaged.
WebpLook lookAtWebp(std::span<const char> bytes);

class WebpFrameWalk {
public:
    // `bytes` must outlive the walk.
    explicit WebpFrameWalk(std::span<const char> bytes);
    WebpFrameWalk(const WebpFrameWalk&) = delete;
    WebpFrameWalk& operator=(const WebpFrameWalk&) = delete;
    ~WebpFrameWalk();

    bool next();
    void restart();

    const QImage& frame() const { return canvas_; }
    QRegion changedArea() const { return changed_; }
    int delayMs() const { return delayMs_; }
    QSize screenSize() const { return look_.summary.screenSize; }
    std::optional<int> loopCount() const { return look_.summary.loopCount; }
    const GifOutcome& outcome() const { return outcome_; }

private:
    struct DecoderDeleter {
        void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
    };

    WebpLook look_;
    std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder_;
    QImage canvas_;  // null when the file gives no frame
    QRegion changed_;
    GifOutcome outcome_;
    int framesDecoded_ = 0;
    int lastTimestampMs_ = 0;
    int delayMs_ = 0;
};

}  // namespace moxilo::animation
