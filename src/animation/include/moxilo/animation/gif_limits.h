#pragma once
// The most of a GIF the program takes on: past any of these a walk or a probe stops and
// says which one was passed, so an animation cannot hold the program for long.

#include <cstdint>

namespace moxilo::animation {

inline constexpr int kMaxFrames = 1000;
// Bytes past this are not read: the file counts as too large when the GIF goes on beyond it.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{64} << 20;
// The logical screen, and with it every composed frame, is at most this wide and high.
inline constexpr int kMaxScreenSide = 4096;
// The pixels one play of a GIF may decode and copy over all its frames: a frame costs the
// rows it decodes, and a frame the screen is restored after costs the copies of what it
// covers as well. The first frame is always taken, whatever it costs alone.
inline constexpr std::int64_t kMaxComposedPixels = 24'000'000;

}  // namespace moxilo::animation
