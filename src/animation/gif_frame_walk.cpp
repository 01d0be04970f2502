/*
 * Walks the frames of a GIF or a WebP behind one interface. A WebP, detected at construction, is
 * handed whole to WebpFrameWalk; a GIF is read record by record by GifRecordReader and composed on
 * a FrameCanvas. restart builds a fresh reader each time while keeping the canvas and a loop count
 * already seen; next composes one image and counts it, so changedArea can give the whole screen
 * for the first. The reader and the WebP walk are given spans over the bytes held here.
 */
#include "moxilo/animation/gif_frame_walk.h"

#include <cstdint>
#include <span>
#include <vector>

#include "frame_canvas.h"
#include "frame_work.h"
#include "gif_record_reader.h"
#include "webp_frames.h"

namespace moxilo::animation {
namespace {

// The order in which an image's rows arrive: one pass from the top, or the four passes of
// an interlaced image.
struct RowPass {
    int first;
    int step;
};
constexpr RowPass kStraightPasses[] = {{0, 1}};
// Interlaced rows arrive as 0, 8, 16, …, then 4, 12, …, then 2, 6, 10, …, then every odd row.
constexpr RowPass kInterlacedPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// Delays below kFastestDelayMs become kSlowDelayMs rather than being raised to the fastest.
int delayMsOf(int hundredths) {
    const int ms = hundredths * 10;
    return ms < kFastestDelayMs ? kSlowDelayMs : ms;
}

}  // namespace

GifFrameWalk::GifFrameWalk(QByteArray bytes) : bytes_(std::move(bytes)) {
    if (isWebp(std::span(bytes_.constData(), bytes_.size()))) {
        webp_ = std::make_unique<WebpFrameWalk>(std::span(bytes_.constData(), bytes_.size()));
    }
    restart();
}

GifFrameWalk::GifFrameWalk(GifFrameWalk&&) noexcept = default;
GifFrameWalk& GifFrameWalk::operator=(GifFrameWalk&&) noexcept = default;
GifFrameWalk::~GifFrameWalk() = default;

void GifFrameWalk::restart() {
    delayMs_ = 0;
    framesShown_ = 0;
    if (webp_) {
        webp_->restart();
        return;
    }
    // Read from the reader about to be replaced, so a loop count met in the last play survives a
    // restart before the new reader reaches it.
    if (reader_ && reader_->loopCount()) {
        knownLoopCount_ = reader_->loopCount();
    }
    reader_ = std::make_unique<GifRecordReader>(std::span(bytes_.constData(), bytes_.size()));
    // A failed start leaves no canvas, so next returns false and frame returns noFrame_.
    if (!reader_->outcome().ok()) {
        canvas_.reset();
    } else if (canvas_) {
        canvas_->clear();
    } else {
        canvas_ = std::make_unique<FrameCanvas>(reader_->screenSize());
    }
}

bool GifFrameWalk::next() {
    if (webp_) {
        if (!webp_->next()) {
            return false;
        }
        delayMs_ = webp_->delayMs();
        ++framesShown_;
        return true;
    }
    if (!canvas_ || !composeImage()) {
        return false;
    }
    ++framesShown_;
    return true;
}

bool GifFrameWalk::composeImage() {
    ImageHeader header;
    if (!reader_->nextImage(header)) {
        return false;
    }
    canvas_->beginFrame(header.area, header.colours, header.control.transparentIndex,
                        header.control.disposal);
    const QRect visible = canvas_->visibleArea();
    const int width = header.area.width();
    const int height = header.area.height();
    // Counts every row from the image's top down to the last on the screen, rows above the screen
    // included; drawRow drops those.
    const int visibleRows = visible.isEmpty() ? 0 : visible.bottom() - header.area.top() + 1;
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    std::int64_t decodedPixels = 0;
    int rowsDecoded = 0;
    int visibleRowsDrawn = 0;
    const std::span<const RowPass> passes =
        header.interlaced ? std::span<const RowPass>(kInterlacedPasses) : kStraightPasses;
    for (const RowPass& pass : passes) {
        // Stops once every such row is drawn or the next row would pass the per-frame pixel cap;
        // an image off the screen decodes no rows at all.
        for (int y = pass.first; y < height && visibleRowsDrawn < visibleRows &&
                                 decodedPixels + width <= kDecodedPixelsPerFrame;
             y += pass.step) {
            if (!reader_->decodeRow(row)) {
                return false;
            }
            decodedPixels += width;
            ++rowsDecoded;
            // y counts rows within the image, so rows past the last visible one, decoded only to
            // reach later interlaced rows, are not drawn.
            if (y < visibleRows) {
                canvas_->drawRow(y, row);
                ++visibleRowsDrawn;
            }
        }
    }
    // giflib passes over the rest of the data itself once every row has been read.
    const bool dataRead = width > 0 && height > 0 && rowsDecoded == height;
    // Otherwise the rest of the image's data must be skipped for the reader to reach the next
    // record; a failure ends the walk.
    if (!dataRead && !reader_->skipImageData()) {
        return false;
    }
    delayMs_ = delayMsOf(header.control.delayHundredths);
    return true;
}

QRegion GifFrameWalk::changedArea() const {
    if (webp_) {
        return webp_->changedArea();
    }
    if (!canvas_) {
        return {};
    }
    // The first frame has nothing shown before it, so the whole screen counts as changed.
    return framesShown_ == 1 ? QRegion(canvas_->image().rect()) : canvas_->changedArea();
}

const QImage& GifFrameWalk::frame() const {
    if (webp_) {
        return webp_->frame();
    }
    return canvas_ ? canvas_->image() : noFrame_;
}

QSize GifFrameWalk::screenSize() const {
    if (webp_) {
        return webp_->screenSize();
    }
    // For a GIF, restart always leaves a reader in place.
    return reader_->screenSize();
}

std::optional<int> GifFrameWalk::loopCount() const {
    if (webp_) {
        return webp_->loopCount();
    }
    // When the current reader has no loop count yet, the one remembered at restart is given.
    return reader_->loopCount() ? reader_->loopCount() : knownLoopCount_;
}

const GifOutcome& GifFrameWalk::outcome() const {
    if (webp_) {
        return webp_->outcome();
    }
    return reader_->outcome();
}

}  // namespace moxilo::animation
