#pragma once
// What the picture box is to show for a picture read in: a still, or a GIF of
// more than one frame ready to play from its first frame. Decided on the
// worker that read the picture, so the interface thread only shows it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

#include "moxilo/pictures/frame_playback.h"

namespace moxilo::pictures {

struct ShownPicture {
    // The still, or the first frame of one that moves; null: no picture.
    QImage picture;
    // Set when it moves: its frames after the first, and how long the first shows.
    std::shared_ptr<FramePlayback> playback;
    int delayMs = 0;
    // Why a GIF that would move shows still, for the progress bar; empty otherwise.
    QString note;
    // What it was read from; empty for a picture that was never bytes.
    QByteArray bytes;
};

// Why a GIF walk or write went wrong, in words for the user.
QString gifReason(const animation::GifOutcome& outcome);
// The progress bar's words for a GIF that cannot play on.
QString damagedNote(const animation::GifOutcome& outcome);

// `picture` is what the still decoder made of `bytes`: what shows when the bytes
// are no GIF of more than one frame, or one past a limit, damaged or cut short.
ShownPicture shownPictureOf(QImage picture, const QByteArray& bytes, QSize boxSize);

}  // namespace moxilo::pictures
