/*
 * Feeds giflib from a span through its read callback, copying no further than kMaxFileBytes, and
 * records whether a short read came from the bytes ending or from the cap.
 */
#include "gif_byte_source.h"

#include <algorithm>
#include <cstring>

#include "moxilo/animation/gif_limits.h"

namespace moxilo::animation {

GifByteSource::GifByteSource(std::span<const char> bytes) : bytes_(bytes) {}

int GifByteSource::read(GifFileType* gif, GifByteType* into, int wanted) {
    return static_cast<GifByteSource*>(gif->UserData)->readInto(into, wanted);
}

int GifByteSource::readInto(GifByteType* into, int wanted) {
    // Bytes past the cap are treated as if absent.
    const std::size_t readable = std::min(bytes_.size(), static_cast<std::size_t>(kMaxFileBytes));
    // A negative request is taken as zero.
    const std::size_t asked = static_cast<std::size_t>(std::max(wanted, 0));
    // position_ only grows by given, so it stays at or below readable and this cannot wrap.
    const std::size_t given = std::min(asked, readable - position_);
    if (given > 0) {
        std::memcpy(into, bytes_.data() + position_, given);
        position_ += given;
    }
    if (given < asked) {
        (readable < bytes_.size() ? passedLimit_ : ranOut_) = true;
    }
    return static_cast<int>(given);
}

}  // namespace moxilo::animation
