/*
 * Paints a caption's outline and shadow into premultiplied ARGB images covering only a LayerArea
 * of device pixels. transparentLayer makes the image, and beginInBounds maps the bounds' logical
 * coordinates onto it. outlineLayer strokes each glyph. shadowLayer starts from a copy of the
 * outline, adds the glyphs' fill, turns every painted pixel black and blurs the result with
 * boxBlur.
 */
#include "caption_layers.h"

#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QtMath>

#include <cmath>
#include <cstdint>
#include <span>

#include "moxilo/captions/box_blur.h"

namespace moxilo::captions {
namespace {

constexpr qreal kBlurRadius = 1.5;  // logical pixels per pass
constexpr int kBlurPasses = 3;      // three box passes look Gaussian

void blur(QImage& layer, qreal ratio) {
    // The layer is Format_ARGB32_Premultiplied, so its bits are packed 32-bit pixels and the
    // stride in pixels is bytesPerLine / 4. Averaging keeps each colour channel at or below its
    // alpha.
    auto* first = reinterpret_cast<std::uint32_t*>(layer.bits());
    const auto count = static_cast<std::size_t>(layer.sizeInBytes()) / sizeof(std::uint32_t);
    const auto stride = static_cast<int>(layer.bytesPerLine() / qsizetype{sizeof(std::uint32_t)});
    boxBlur({std::span(first, count), layer.width(), layer.height(), stride},
            static_cast<int>(std::lround(kBlurRadius * ratio)), kBlurPasses);
}

}  // namespace

int shadowSpread() {
    // Each pass spreads its radius rounded to device pixels: at most half a
    // device pixel, so half a logical one, more than the radius.
    return static_cast<int>(std::ceil(kBlurPasses * (kBlurRadius + 0.5)));
}

QImage transparentLayer(const LayerArea& area) {
    if (area.pixels.isEmpty()) {
        return {};
    }
    QImage layer(area.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate also gives a null image, which is passed on as null.
    if (layer.isNull()) {
        return {};
    }
    // Setting the ratio lets the painter take logical coordinates and map them onto device pixels.
    layer.setDevicePixelRatio(area.ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void beginInBounds(QPainter& painter, QImage& layer, const LayerArea& area) {
    painter.begin(&layer);
    // At ratio 2 with the area's top left at device pixel (40, 20), the origin is (20, 10), so
    // that point in the bounds paints the layer's first pixel.
    painter.translate(-area.origin());
}

QImage outlineLayer(const PlacedGlyphs& glyphs, GlyphShapes& shapes, const LayerArea& area,
                    const QColor& colour, int width) {
    QImage layer = transparentLayer(area);
    if (layer.isNull()) {
        return layer;
    }
    QPainter painter;
    beginInBounds(painter, layer, area);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen(colour, 2.0 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Glyph by glyph: one path of all the glyphs overlaps itself so much that
    // filling its stroke costs several times as long.
    for (const QGlyphRun& run : glyphs.runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype glyph = 0; glyph < indexes.size() && glyph < positions.size(); ++glyph) {
            const QPainterPath& path = shapes.path(font, indexes[glyph]);
            if (!path.isEmpty()) {
                // Translating a copy leaves the cached path shared by every place the glyph occurs
                // unchanged.
                painter.strokePath(path.translated(glyphs.textOrigin + positions[glyph]), pen);
            }
        }
    }
    return layer;
}

QImage shadowLayer(const PlacedGlyphs& glyphs, const QImage& outline, const LayerArea& area) {
    // The outline is copied, so the caller's outline layer stays unchanged.
    QImage layer = outline.isNull() ? transparentLayer(area) : outline.copy();
    if (layer.isNull()) {
        return layer;
    }
    {
        QPainter painter;
        beginInBounds(painter, layer, area);
        painter.setPen(Qt::black);
        for (const QGlyphRun& run : glyphs.runs) {
            painter.drawGlyphRun(glyphs.textOrigin, run);
        }
        // SourceIn keeps each pixel's coverage but paints it black, so a coloured outline still
        // casts a black shadow.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(area.origin(), layer.deviceIndependentSize()), Qt::black);
    }
    // The painter ended with its scope above, before boxBlur writes the bits directly.
    blur(layer, area.ratio);
    return layer;
}

}  // namespace moxilo::captions
