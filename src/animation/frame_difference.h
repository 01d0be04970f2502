#pragma once
// Where one frame to write differs from the one written before it.

#include <QImage>
#include <QRect>

namespace moxilo::animation {

// The smallest rectangle holding every pixel in which `current` differs from `previous`
// (both Format_RGB32, of one size); empty when they are the same.
QRect changedArea(const QImage& previous, const QImage& current);

}  // namespace moxilo::animation
