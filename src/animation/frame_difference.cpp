/*
 * Scans the two RGB32 frames row by row, finding each differing row's first and last differing
 * pixel and widening one bounding box over every such row. previous is read with current's width
 * and height.
 */
#include "frame_difference.h"

#include <algorithm>

namespace moxilo::animation {

QRect changedArea(const QImage& previous, const QImage& current) {
    int left = current.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < current.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(previous.constScanLine(y));
        const auto* now = reinterpret_cast<const QRgb*>(current.constScanLine(y));
        const auto* end = now + current.width();
        const auto* const first = std::mismatch(now, end, was).first;
        if (first == end) {
            continue;
        }
        // The last difference, found from the row's end.
        const auto* last = end - 1;
        // Cannot run past the row's start: the difference found at first stops it there at the
        // latest.
        while (*last == was[last - now]) {
            --last;
        }
        left = std::min(left, static_cast<int>(first - now));
        right = std::max(right, static_cast<int>(last - now));
        top = top < 0 ? y : top;
        bottom = y;
    }
    // The two-point QRect is inclusive, so one differing pixel at (3, 5) gives a 1 x 1 rectangle.
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace moxilo::animation
