/*
 * Composes a GIF's frames on one premultiplied ARGB screen. beginFrame disposes of the frame
 * before, clips the new area to the screen, keeps a copy of what the new frame covers when that
 * frame is to be restored, and builds an index-to-pixel table; drawRow then writes each row's
 * opaque pixels. changed_ collects the disposal's and the new frame's rectangles for the caller.
 * Calls go beginFrame, then drawRow for that frame's rows, then the next beginFrame.
 */
#include "frame_canvas.h"

#include <QPainter>

#include <algorithm>

namespace moxilo::animation {
namespace {

// qRgb always sets alpha to 255, so no colour-map entry can equal 0, and 0 can mark the indices
// that draw nothing.
constexpr QRgb kClear = 0;

}  // namespace

FrameCanvas::FrameCanvas(QSize screen) : screen_(screen, QImage::Format_ARGB32_Premultiplied) {
    clear();
}

void FrameCanvas::clear() {
    screen_.fill(kClear);
    // Resetting disposal_ as well means the first beginFrame after clear disposes of nothing.
    area_ = visible_ = QRect();
    changed_ = QRegion();
    disposal_ = DISPOSAL_UNSPECIFIED;
    underLastFrame_ = QImage();
}

void FrameCanvas::disposeOfLastFrame() {
    // Only these two disposals touch the screen between frames, so only they add the old frame's
    // area to the change.
    if ((disposal_ == DISPOSE_BACKGROUND || disposal_ == DISPOSE_PREVIOUS) && !visible_.isEmpty()) {
        changed_ += visible_;
    }
    if (disposal_ == DISPOSE_BACKGROUND && !visible_.isEmpty()) {
        // Browsers clear to transparent rather than to the background colour.
        for (int y = visible_.top(); y <= visible_.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(screen_.scanLine(y));
            std::fill(line + visible_.left(), line + visible_.right() + 1, kClear);
        }
    } else if (disposal_ == DISPOSE_PREVIOUS && !underLastFrame_.isNull()) {
        QPainter painter(&screen_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode puts the saved pixels back with their own alpha instead of blending them
        // over what is there.
        painter.drawImage(visible_.topLeft(), underLastFrame_);
    }
    // The saved copy is dropped whatever the disposal, so it never outlives the frame it was taken
    // for.
    underLastFrame_ = QImage();
}

void FrameCanvas::beginFrame(QRect area, const ColorMapObject* colours, int transparentIndex,
                             int disposal) {
    // Emptied before the disposal, so the region holds just the last frame's disposal and this
    // frame.
    changed_ = QRegion();
    disposeOfLastFrame();
    area_ = area;
    // Empty when the area lies wholly off the screen; drawRow then draws nothing and nothing is
    // saved.
    visible_ = area.intersected(screen_.rect());
    changed_ += visible_;
    disposal_ = disposal;
    if (disposal_ == DISPOSE_PREVIOUS && !visible_.isEmpty()) {
        // Taken after the previous frame's disposal, so it is exactly what this frame will cover.
        underLastFrame_ = screen_.copy(visible_);
    }
    // Indices at or past the colour map's count keep this value and draw nothing.
    pixelOfIndex_.fill(kClear);
    // At most 256 entries are read, the size of the table; a null map leaves every index clear.
    const int count = colours != nullptr ? std::min(colours->ColorCount, 256) : 0;
    for (int index = 0; index < count; ++index) {
        const GifColorType& colour = colours->Colors[index];
        pixelOfIndex_[index] = qRgb(colour.Red, colour.Green, colour.Blue);
    }
    // A negative index, such as NO_TRANSPARENT_COLOR, leaves the table as built.
    if (transparentIndex >= 0 && transparentIndex < 256) {
        pixelOfIndex_[transparentIndex] = kClear;
    }
}

void FrameCanvas::drawRow(int row, std::span<const GifPixelType> indices) {
    const int y = area_.top() + row;
    // Rows above or below the screen are decoded but dropped here.
    if (y < visible_.top() || y > visible_.bottom()) {
        return;
    }
    auto* line = reinterpret_cast<QRgb*>(screen_.scanLine(y));
    // first and end count within the frame's row; e.g. an area starting at x = -3 with the visible
    // part starting at 0 gives first = 3. end also stops at the row's length.
    const int first = visible_.left() - area_.left();
    const int end = std::min(visible_.right() - area_.left() + 1, static_cast<int>(indices.size()));
    for (int x = first; x < end; ++x) {
        // GifPixelType is a byte, so every index falls within the 256-entry table.
        const QRgb pixel = pixelOfIndex_[indices[x]];
        // Leaving clear pixels unwritten is what lets transparent parts show the earlier frames.
        if (pixel != kClear) {
            line[area_.left() + x] = pixel;
        }
    }
}

}  // namespace moxilo::animation
