#pragma once
// The records of a GIF in stream order, one image at a time: the extensions before an
// image (its graphic control, the loop count) are taken in passing, then the image's
// descriptor; the caller decodes or skips the image's data before asking for the next.
// Nothing is kept per image, so memory stays the same however many frames the GIF has.

#include <gif_lib.h>

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <span>

#include "gif_byte_source.h"
#include "gif_handles.h"
#include "moxilo/animation/gif_outcome.h"

namespace moxilo::animation {

// What the graphic control extension before an image says about it.
struct FrameControl {
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayHundredths = 0;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

struct ImageHeader {
    QRect area;  // as the descriptor gives it, not clipped to the screen
    bool interlaced = false;
    const ColorMapObject* colours = nullptr;  // local, else global; may be none
    FrameControl control;
};

class GifRecordReader {
public:
    // Reads the header and the logical screen; outcome() says when that failed or the
    // screen is past the limit.
    explicit GifRecordReader(std::span<const char> bytes);
    // The decoder reads through the source's address.
    GifRecordReader(const GifRecordReader&) = delete;
    GifRecordReader& operator=(const GifRecordReader&) = delete;
    ~GifRecordReader() = default;

    // Why reading stopped; none while it can go on and after the trailer.
    const GifOutcome& outcome() const { return outcome_; }
    QSize screenSize() const { return screen_; }
    // The NETSCAPE2.0 loop count, once read: 0 loops forever.
    const std::optional<int>& loopCount() const { return loopCount_; }

    // Reads up to and including the next image's descriptor. False at the trailer, or when
    // the stream fails or passes a limit (outcome() says which): the frame count, or the
    // pixels composing the images so far would take with this one.
    bool nextImage(ImageHeader& header);
    // Decodes the next row of the current image's data into `row` (the image's width).
    bool decodeRow(std::span<GifPixelType> row);
    // Passes over what is left of the current image's data.
    bool skipImageData();

private:
    bool readExtension();
    bool fail();

    GifByteSource source_;
    GifDecoderHandle decoder_;
    GifOutcome outcome_;
    QSize screen_;
    std::optional<int> loopCount_;
    FrameControl pendingControl_;
    int imagesRead_ = 0;
    std::int64_t composedPixels_ = 0;  // what composing the images read so far costs
    bool ended_ = false;
};

}  // namespace moxilo::animation
