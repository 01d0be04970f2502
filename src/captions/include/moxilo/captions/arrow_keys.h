#pragma once
// Nudging the selected caption with the arrow keys.

#include <qnamespace.h>

#include <optional>

#include "moxilo/captions/geometry.h"

namespace moxilo::captions {

// An arrow key moves the caption by one pixel; with Shift it changes the
// width (Left/Right) or height (Up/Down) by one pixel instead, keeping the
// top-left corner, and never below 0. Other modifiers are ignored. Any other
// key changes nothing: nullopt. Results beyond the int range saturate.
std::optional<Rect> nudgedRect(const Rect& caption, Qt::Key key, Qt::KeyboardModifiers modifiers);

}  // namespace moxilo::captions
