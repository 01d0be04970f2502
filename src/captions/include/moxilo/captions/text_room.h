#pragma once
// The room a caption's box keeps around its text for the outline and shadow
// its look draws.

#include "moxilo/captions/geometry.h"

namespace moxilo::captions {

// The box that keeps the caption's text where it is when the room around the
// text changes from `before` to `after`: each side moves out by the room
// gained and in by the room given back, as a resize by hand could. A side that
// would pass `frame` (the picture, which cuts anything beyond it) moves the
// box back in instead, keeping its size; a box larger than the frame and the
// box it was takes their span. Results beyond the int range saturate.
[[nodiscard]] Rect boxForRoom(const Rect& box, const Margins& before, const Margins& after,
                              const Rect& frame);

}  // namespace moxilo::captions
