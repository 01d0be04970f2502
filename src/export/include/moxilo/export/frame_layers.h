#pragma once
// The picture frame as the screen shows it, taken apart at the picture box:
// what shows beneath the box's picture and what lies over it (the captions and
// any visible handles), at the screen's device pixels. Taken once on the
// interface thread, they let any thread put a picture in the box's place and
// get the frame as a snapshot of it would be, without the window.

#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

namespace moxilo::exporting {

struct FrameLayers {
    QImage beneath;  // the frame with nothing in the box, at the screen's pixel ratio; null: none
                     // taken
    QImage above;    // what lies over it, transparent elsewhere, in the same pixels at a ratio of 1
    QRect box;       // where the box's picture goes in the frame, in logical pixels
    QSize size;      // the finished picture's

    friend bool operator==(const FrameLayers&, const FrameLayers&) = default;
};

// The layers of `frame`, a child of a window, around `box`, a child of `frame`;
// the window's children stacked above `frame` and reaching over it make the
// upper layer. Finished pictures come out at `size`.
[[nodiscard]] FrameLayers takeFrameLayers(QWidget& frame, const QWidget& box, QSize size);

// `picture` stretched over the box between the layers, at the layers' size, as
// `snapshot` would take the frame showing it. A null image when no layers were taken.
[[nodiscard]] QImage composeFrame(const FrameLayers& layers, const QImage& picture);

}  // namespace moxilo::exporting
