#pragma once
// Where the eight handles go around the selected caption.

#include <array>
#include <optional>

#include "moxilo/captions/geometry.h"
#include "moxilo/captions/handles.h"

namespace moxilo::captions {

// Current size of each handle, indexed by HandleId: the layout reads every
// handle's own size, so a restyled handle still touches the caption.
using HandleSizes = std::array<Size, kHandleCount>;

inline constexpr HandleSizes kStandardHandleSizes = [] {
    HandleSizes sizes{};
    sizes.fill(Size{8, 8});
    return sizes;
}();

struct HandlePlacement {
    HandleId handle;
    // Place the handle's top-left corner here, show it and raise it;
    // nullopt: hide it (the caption is too small for this side handle).
    std::optional<Point> topLeft;
    friend constexpr bool operator==(const HandlePlacement&, const HandlePlacement&) = default;
};

// In the order the widgets must apply them: each shown handle is raised in
// turn, so 右下, last, ends on top of the stacking order.
using HandleLayout = std::array<HandlePlacement, kHandleCount>;

// Each corner handle touches its corner of the caption from outside, each side
// handle the middle of its side, so no handle covers the caption. Halves
// truncate towards zero; places off the window stay as they are.
HandleLayout layOutHandles(const Rect& caption, const HandleSizes& sizes = kStandardHandleSizes);

}  // namespace moxilo::captions
