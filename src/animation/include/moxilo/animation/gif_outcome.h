#pragma once
// How a GIF walk, probe or write went: a small value the caller shows or acts on,
// never an exception.

#include <cstdint>
#include <string_view>

namespace moxilo::animation {

enum class GifProblem : std::uint8_t {
    none,
    notGif,             // the bytes do not begin as a GIF
    cutShort,           // the stream ends before the GIF does
    damaged,            // the picture data cannot be decoded
    tooManyFrames,      // more than kMaxFrames
    fileTooLarge,       // the GIF goes on past kMaxFileBytes
    screenTooLarge,     // a logical screen wider or higher than kMaxScreenSide
    framesTooLarge,     // the frames after the first together pass kMaxComposedPixels
    frameSizeMismatch,  // a frame to write is not of the size the file was begun with
    notWriting,         // a frame or the end written without a begun file
    writeFailed,        // the output took fewer bytes than it was given
    stopped,            // the caller asked the write to stop
};

struct GifOutcome {
    GifProblem problem = GifProblem::none;

    bool ok() const { return problem == GifProblem::none; }
    // A limit was passed: the program shows reason() after "动图太大：" and can still show
    // the first frame as a still picture.
    bool overLimit() const;
    // A short Chinese reason (UTF-8); empty when nothing went wrong.
    std::string_view reason() const;

    friend bool operator==(const GifOutcome&, const GifOutcome&) = default;
};

}  // namespace moxilo::animation
