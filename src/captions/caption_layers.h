#pragma once
// The images a decorated caption is composed from: the glyphs' outline and
// their soft shadow. Each covers one area of device pixels of the caption's
// bounds, as large as what is painted (and what the blur reaches into it),
// never the whole box. Painting the outline once into a layer lets the shadow
// take its shape from the same pixels instead of stroking again.

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include "caption_glyphs.h"

namespace moxilo::captions {

// A part of the caption's bounds in device pixels, their top left at the
// bounds' top left, at the device's `ratio`.
struct LayerArea {
    QRect pixels;
    qreal ratio = 1.0;

    // The area's top left in the bounds' logical pixels.
    [[nodiscard]] QPointF origin() const { return QPointF(pixels.topLeft()) / ratio; }
};

// How far the shadow's blur spreads, in logical pixels at any pixel ratio of
// 1 or more.
[[nodiscard]] int shadowSpread();

// A transparent layer over `area`; null when the area is empty.
[[nodiscard]] QImage transparentLayer(const LayerArea& area);

// Starts `painter` on `layer` so that it draws in the bounds' logical pixels.
void beginInBounds(QPainter& painter, QImage& layer, const LayerArea& area);

// The glyphs the text, laid out from `textOrigin`, holds.
struct PlacedGlyphs {
    const QList<QGlyphRun>& runs;
    QPointF textOrigin;
};

// Each glyph stroked with a round pen twice `width` wide in `colour`: half
// the stroke lies outside the glyph, and the fill drawn later covers the rest.
// Glyphs without an outline are skipped.
[[nodiscard]] QImage outlineLayer(const PlacedGlyphs& glyphs, GlyphShapes& shapes,
                                  const LayerArea& area, const QColor& colour, int width);

// The glyphs' shape with their outline (a null `outline` for none), black and
// blurred.
[[nodiscard]] QImage shadowLayer(const PlacedGlyphs& glyphs, const QImage& outline,
                                 const LayerArea& area);

}  // namespace moxilo::captions
