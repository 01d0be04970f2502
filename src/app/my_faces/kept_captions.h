#pragma once
// A caption's state as the window holds it and as the library keeps it. The
// library keeps a look as one number (the outline's colour and width and the
// shadow, packed) and the font family's name beside it.

#include "editing/caption_state.h"
#include "moxilo/my_faces/face.h"

namespace moxilo::app {

[[nodiscard]] my_faces::CaptionState keptCaption(const CaptionState& state);
[[nodiscard]] CaptionState shownCaption(const my_faces::CaptionState& kept);

}  // namespace moxilo::app
