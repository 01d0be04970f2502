#pragma once
// What composing one image of a GIF costs, counted in pixels, so that a GIF's frames can be
// held to one budget however their sizes, places and disposals are mixed.

#include <QRect>
#include <QSize>

#include <cstdint>

#include "gif_record_reader.h"
#include "moxilo/animation/gif_limits.h"

namespace moxilo::animation {

// A frame reaching far past the screen is decoded only this far: rows beyond it would be
// clipped anyway, and this bounds the time one frame can take.
inline constexpr std::int64_t kDecodedPixelsPerFrame =
    std::int64_t{kMaxScreenSide} * kMaxScreenSide;

// The pixels a walk decodes for `header`: whole rows down to the last that shows on
// `screen` (every row of an interlaced image, whose rows come out of order), at most
// kDecodedPixelsPerFrame.
std::int64_t decodedPixelsOf(const ImageHeader& header, QSize screen);

// The decoded pixels, and for an image the screen is restored after, the copy of what it
// covers and the copy back.
std::int64_t workPixelsOf(const ImageHeader& header, QSize screen);

}  // namespace moxilo::animation
