/*
 * Counts a frame's cost in pixels: rows decoded down to the last one on the screen, capped per
 * frame, plus two copies of the visible part for a frame that is restored afterwards.
 */
#include "frame_work.h"

#include <algorithm>

namespace moxilo::animation {
namespace {

QRect visibleArea(const ImageHeader& header, QSize screen) {
    return header.area.intersected(QRect(QPoint(0, 0), screen));
}

}  // namespace

std::int64_t decodedPixelsOf(const ImageHeader& header, QSize screen) {
    const QRect visible = visibleArea(header, screen);
    if (visible.isEmpty()) {
        return 0;
    }
    // E.g. a 100-wide, 500-high image at top 3900 on a 4096-high screen has visible bottom 4095:
    // 196 rows, 19,600 pixels; interlaced, all 500 rows.
    const int rows =
        header.interlaced ? header.area.height() : visible.bottom() - header.area.top() + 1;
    return std::min(std::int64_t{header.area.width()} * rows, kDecodedPixelsPerFrame);
}

std::int64_t workPixelsOf(const ImageHeader& header, QSize screen) {
    const QRect visible = visibleArea(header, screen);
    // Saving what the frame covers and painting it back each touch the visible area once.
    const std::int64_t copies = header.control.disposal == DISPOSE_PREVIOUS && !visible.isEmpty()
                                    ? 2 * std::int64_t{visible.width()} * visible.height()
                                    : 0;
    return decodedPixelsOf(header, screen) + copies;
}

}  // namespace moxilo::animation
