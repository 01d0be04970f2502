#pragma once
// The images a decorated caption is composed from, each covering its box in
// device pixels with the box's top left at the origin: the glyphs' outline
// and their soft shadow. Painting the outline once into a layer lets the
// shadow take its shape from the same pixels instead of stroking again.

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QSize>

namespace moxilo::captions {

// A transparent layer for a box of `size` at the device's `ratio`; null when
// the box is empty.
[[nodiscard]] QImage transparentLayer(QSize size, qreal ratio);

// Each glyph stroked with a round pen twice `width` wide in `colour`: half
// the stroke lies outside the glyph, and the fill drawn later covers the rest.
[[nodiscard]] QImage outlineLayer(const QList<QGlyphRun>& runs, QSize size, qreal ratio,
                                  const QColor& colour, int width);

// The glyphs' shape with their outline (a null `outline` for none), black and
// blurred.
[[nodiscard]] QImage shadowLayer(const QList<QGlyphRun>& runs, const QImage& outline, QSize size,
                                 qreal ratio);

}  // namespace moxilo::captions
