#pragma once
// Owning handles for giflib's decoder and encoder states.

#include <gif_lib.h>

#include <memory>

namespace moxilo::animation {

struct GifDecoderClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifDecoderHandle = std::unique_ptr<GifFileType, GifDecoderClose>;

// Closing an encoder writes the trailer; an encoder given up on is closed with its output
// already cut off (see GifWriter).
struct GifEncoderClose {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using GifEncoderHandle = std::unique_ptr<GifFileType, GifEncoderClose>;

struct ColourMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMapHandle = std::unique_ptr<ColorMapObject, ColourMapFree>;

}  // namespace moxilo::animation
