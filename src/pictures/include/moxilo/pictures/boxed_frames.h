#pragma once
// A GIF's composed frames stretched over the picture box, one after another. A screen not
// much larger than the box is stretched whole, as a still is; on a larger screen only the
// box pixels over what changed are worked out again, each the mean of the screen pixels it
// covers, so a frame that changes little costs little however large the screen.

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

namespace moxilo::pictures {

// A composed frame stretched whole over a box of `boxSize`, as the box shows a still.
QImage boxFrame(const QImage& frame, QSize boxSize);

class BoxedFrames {
public:
    explicit BoxedFrames(QSize boxSize);

    // `frame` (Format_ARGB32_Premultiplied) over the box, where it differs from the frame
    // given before only in `changed`; the first frame, or one of another size, is done whole.
    const QImage& follow(const QImage& frame, const QRegion& changed);

    // Which screen pixels each box pixel covers along one axis, and how much of each: box
    // pixel d covers screen pixels first[d] onwards, with the weights from weightStart[d] to
    // weightStart[d + 1], which add up to the screen's length.
    struct AxisCoverage {
        int screenLength = 0;
        int boxLength = 0;
        std::vector<int> first;
        std::vector<int> weightStart;
        std::vector<std::uint32_t> weights;
    };

private:
    void coverBox(const QImage& frame, QRect boxArea);

    QSize boxSize_;
    QImage box_;
    AxisCoverage across_;
    AxisCoverage down_;
};

}  // namespace moxilo::pictures
