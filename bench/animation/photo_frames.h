#pragma once
// A moving face made from a real photograph (bench/data): a window that pans across the
// photo and closes in on it from frame to frame, resized to the frame with a smooth filter,
// and a caption with a dark outline drawn over it as the program draws captions.

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace moxilo::bench {

enum class PhotoMotion {
    throughout,  // every frame is a new view of the photo
    smallPart,   // the first view stays; only a patch of about a twentieth of it moves
};

// The photo `name` from the benchmarks' data folder; null when it cannot be read.
QImage benchPhoto(const QString& name);

// `count` frames of `size` (Format_RGB32) over `photo`, captioned; needs a QGuiApplication
// for the caption's font.
std::vector<QImage> photoFrames(const QImage& photo, QSize size, PhotoMotion motion, int count);

}  // namespace moxilo::bench
