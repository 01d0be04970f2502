#pragma once
// The soft dark shadow beneath a caption's letters.

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>

namespace moxilo::captions {

// Draws the shadow of `glyphs` as drawn with `outline` (Qt::NoPen for none):
// the shape blurred, dark and translucent, `offset` pixels below and to the
// right, inside `box` only.
void paintSoftShadow(QPainter& painter, const QRect& box, const QPainterPath& glyphs,
                     const QPen& outline, qreal offset);

}  // namespace moxilo::captions
