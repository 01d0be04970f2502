#pragma once
// giflib's input over bytes held in memory: reads stop at the end of the bytes or at
// kMaxFileBytes, and the source remembers which, so a failed giflib call can be told apart
// as a cut-short stream, a file past the limit, or damaged data.

#include <gif_lib.h>

#include <cstddef>
#include <span>

namespace moxilo::animation {

class GifByteSource {
public:
    explicit GifByteSource(std::span<const char> bytes);

    // giflib's InputFunc; the decoder's UserData is the source.
    static int read(GifFileType* gif, GifByteType* into, int wanted);

    // A read asked for more than the bytes hold.
    bool ranOut() const { return ranOut_; }
    // A read asked for bytes past kMaxFileBytes.
    bool passedLimit() const { return passedLimit_; }

private:
    int readInto(GifByteType* into, int wanted);

    std::span<const char> bytes_;
    std::size_t position_ = 0;
    bool ranOut_ = false;
    bool passedLimit_ = false;
};

}  // namespace moxilo::animation
