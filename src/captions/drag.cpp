#include "moxilo/captions/drag.h"

#include <algorithm>
#include <cstdint>

#include "saturate.h"

namespace moxilo::captions {
namespace {

struct Span {
    int start;
    int length;
};

// One axis of a drag. A lone side stops at the opposite side: the caption
// shrinks to nothing but is never turned inside out.
Span draggedSpan(int start, int length, bool leadFollows, bool trailFollows, std::int64_t delta) {
    std::int64_t lead = start;
    std::int64_t trail = lead + length;
    if (leadFollows && trailFollows) {
        lead += delta;
        trail += delta;
    } else if (leadFollows) {
        lead = std::min(lead + delta, trail);
    } else if (trailFollows) {
        trail = std::max(trail + delta, lead);
    }
    return Span{saturatedInt(lead), saturatedInt(trail - lead)};
}

}  // namespace

Rect draggedRect(const Rect& atPress, HandleSides grip, Point press, Point now) {
    const Span horizontal =
        draggedSpan(atPress.left, atPress.width, grip.testFlag(HandleSide::Left),
                    grip.testFlag(HandleSide::Right), std::int64_t{now.x} - press.x);
    const Span vertical =
        draggedSpan(atPress.top, atPress.height, grip.testFlag(HandleSide::Top),
                    grip.testFlag(HandleSide::Bottom), std::int64_t{now.y} - press.y);
    return Rect{horizontal.start, vertical.start, horizontal.length, vertical.length};
}

}  // namespace moxilo::captions
