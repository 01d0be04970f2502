/*
 * Works out, one axis at a time, the box that keeps a caption's text in place when its margins
 * change. Each axis becomes a lead/trail span in 64-bit integers, so sums of ints cannot overflow.
 * roomySpan grows that span by the margin differences, then shifts or clamps it within the reach
 * of both the frame and the old box. boxForRoom turns the two spans back into a Rect, saturating
 * each value to int.
 */
#include "moxilo/captions/text_room.h"

#include <algorithm>
#include <cstdint>

#include "saturate.h"

namespace moxilo::captions {
namespace {

struct Span {
    std::int64_t lead;
    std::int64_t trail;
};

// One axis: the span grown by the gains, held within the frame's span or the
// box's own, whichever reaches further on each side.
Span roomySpan(Span box, std::int64_t leadGain, std::int64_t trailGain, Span frame) {
    // If the gains shrink the span past nothing, it becomes empty at the new lead. For example,
    // box 10..20 with leadGain -8 and trailGain -5 gives lead 18 and trail max(15, 18) = 18.
    Span grown{box.lead - leadGain, std::max(box.trail + trailGain, box.lead - leadGain)};
    // A box that already reached past the frame keeps that reach, so it is never pulled further in
    // than it was.
    const Span limit{std::min(frame.lead, box.lead), std::max(frame.trail, box.trail)};
    if (grown.trail - grown.lead >= limit.trail - limit.lead) {
        return limit;
    }
    // The two shifts keep the grown size. For example, frame 0..100, box 5..50 and leadGain 10
    // give -5..50, which moves right by 5 to 0..55.
    if (grown.lead < limit.lead) {
        return {limit.lead, grown.trail + (limit.lead - grown.lead)};
    }
    if (grown.trail > limit.trail) {
        return {grown.lead - (grown.trail - limit.trail), limit.trail};
    }
    return grown;
}

}  // namespace

Rect boxForRoom(const Rect& box, const Margins& before, const Margins& after, const Rect& frame) {
    const auto spanOf = [](int start, int length) {
        // A negative length counts as zero, so trail is never before lead.
        return Span{start, std::int64_t{start} + std::max(length, 0)};
    };
    const Span horizontal =
        roomySpan(spanOf(box.left, box.width), std::int64_t{after.left} - before.left,
                  std::int64_t{after.right} - before.right, spanOf(frame.left, frame.width));
    const Span vertical =
        roomySpan(spanOf(box.top, box.height), std::int64_t{after.top} - before.top,
                  std::int64_t{after.bottom} - before.bottom, spanOf(frame.top, frame.height));
    return {saturatedInt(horizontal.lead), saturatedInt(vertical.lead),
            saturatedInt(horizontal.trail - horizontal.lead),
            saturatedInt(vertical.trail - vertical.lead)};
}

}  // namespace moxilo::captions
