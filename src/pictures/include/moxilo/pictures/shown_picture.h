#pragma once
// What the picture box is to show for a picture read in: a still, or a GIF of
// more than one frame ready to play from its first frame. Decided on the
// worker that read the picture, so the interface thread only shows it.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

#include "moxilo/animation/gif_outcome.h"
#include "moxilo/pictures/frame_playback.h"

namespace moxilo::pictures {

struct ShownPicture {
    // The still, or the first frame of one that moves; null: no picture.
    QImage picture;
    // Set when it moves: its frames after the first, and how long the first shows.
    std::shared_ptr<FramePlayback> playback;
    int delayMs = 0;
    // Why a GIF that would move shows still; fine otherwise.
    animation::GifOutcome stillBecause;
    // What it was read from; empty for a picture that was never bytes.
    QByteArray bytes;
};

// `picture` is what the still decoder made of `bytes`: what shows when the bytes
// are no GIF of more than one frame, or one past a limit, damaged or cut short.
ShownPicture shownPictureOf(QImage picture, const QByteArray& bytes, QSize boxSize);

}  // namespace moxilo::pictures
