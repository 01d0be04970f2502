#pragma once
// A picture of the frame drawn at the screen's device pixels, brought to the
// finished picture's size in logical pixels.

#include <QImage>
#include <QSize>

namespace moxilo::exporting {

// `drawn` at exactly `size` (smoothly scaled when the screen's pixel ratio made
// it larger), in Format_RGB32 with a pixel ratio of 1.
[[nodiscard]] QImage atLogicalSize(QImage drawn, QSize size);

}  // namespace moxilo::exporting
