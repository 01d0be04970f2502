#pragma once
// Frames like the ones the program exports: a photo-like face (smooth gradients under a
// fixed grain), a part of it moving, and a caption in white with a dark outline.

#include <QByteArray>
#include <QImage>
#include <QPainterPath>

#include <vector>

namespace moxilo::bench {

class ComposedFrames {
public:
    // Draws what every frame shares; needs a QGuiApplication for the caption's font.
    ComposedFrames();

    // Frame `index` (Format_RGB32, 280 x 220): the moving part goes round every 60 frames.
    QImage frame(int index) const;

private:
    QImage backdrop_;
    QPainterPath caption_;
};

// `frames` written by the library's GifWriter as a GIF that loops forever, each shown for
// `delayMs`, as many frames at once as the program's exports reduce; empty when the writer
// failed.
QByteArray writtenByLibrary(const std::vector<QImage>& frames, int delayMs);

}  // namespace moxilo::bench
