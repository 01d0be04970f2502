/*
 * Counts frames by reading each image descriptor and skipping its data, then reports the reader's
 * outcome, screen and loop count.
 */
#include "moxilo/animation/gif_summary.h"

#include "gif_record_reader.h"
#include "webp_frames.h"

namespace moxilo::animation {

GifSummary inspectGif(std::span<const char> bytes) {
    if (isWebp(bytes)) {
        return lookAtWebp(bytes).summary;
    }
    GifRecordReader reader(bytes);
    GifSummary summary;
    ImageHeader header;
    // A frame whose data cannot be skipped is not counted.
    while (reader.nextImage(header) && reader.skipImageData()) {
        ++summary.frameCount;
    }
    summary.outcome = reader.outcome();
    summary.screenSize = reader.screenSize();
    summary.loopCount = reader.loopCount();
    return summary;
}

}  // namespace moxilo::animation
