#pragma once
// The logical screen that a GIF's frames are composed on, as a browser shows them: each
// frame's opaque pixels drawn over what the frames before it left, clipped to the screen,
// then the frame disposed of as it asks before the next one is drawn.

#include <gif_lib.h>

#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>
#include <span>

namespace moxilo::animation {

class FrameCanvas {
public:
    explicit FrameCanvas(QSize screen);

    // Back to the empty (transparent) screen of the first frame.
    void clear();
    // Disposes of the frame drawn last, then readies the drawing of one over `area` (not
    // clipped) in `colours` (may be null: nothing is drawn) with `transparentIndex` (or
    // NO_TRANSPARENT_COLOR), to be disposed of by `disposal` before the next frame.
    void beginFrame(QRect area, const ColorMapObject* colours, int transparentIndex, int disposal);
    // Draws row `row` of the frame begun last; indices outside the colour map stay clear.
    void drawRow(int row, std::span<const GifPixelType> indices);

    // The rows and columns of the frame begun last that fall on the screen.
    QRect visibleArea() const { return visible_; }
    // What the disposal before the frame begun last and that frame's drawing may change.
    const QRegion& changedArea() const { return changed_; }
    // The screen as composed so far (Format_ARGB32_Premultiplied).
    const QImage& image() const { return screen_; }

private:
    void disposeOfLastFrame();

    QImage screen_;
    QRect area_;
    QRect visible_;
    QRegion changed_;
    int disposal_ = DISPOSAL_UNSPECIFIED;
    QImage underLastFrame_;  // what the last frame covered, kept only when it restores it
    // Each index's pixel; 0 (transparent black) where the index draws nothing.
    std::array<QRgb, 256> pixelOfIndex_{};
};

}  // namespace moxilo::animation
