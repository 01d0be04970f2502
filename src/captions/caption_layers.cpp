#include "caption_layers.h"

#include <QPainter>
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
    auto* first = reinterpret_cast<std::uint32_t*>(layer.bits());
    const auto count = static_cast<std::size_t>(layer.sizeInBytes()) / sizeof(std::uint32_t);
    const auto stride = static_cast<int>(layer.bytesPerLine() / qsizetype{sizeof(std::uint32_t)});
    boxBlur({std::span(first, count), layer.width(), layer.height(), stride},
            static_cast<int>(std::lround(kBlurRadius * ratio)), kBlurPasses);
}

}  // namespace

QImage transparentLayer(QSize size, qreal ratio) {
    const QSize pixels(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    if (pixels.isEmpty()) {
        return {};
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return {};
    }
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

QImage outlineLayer(const QList<QGlyphRun>& runs, QSize size, qreal ratio, const QColor& colour,
                    int width) {
    QImage layer = transparentLayer(size, ratio);
    if (layer.isNull()) {
        return layer;
    }
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen(colour, 2.0 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Glyph by glyph: one path of all the glyphs overlaps itself so much that
    // filling its stroke costs several times as long.
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype glyph = 0; glyph < indexes.size() && glyph < positions.size(); ++glyph) {
            painter.strokePath(font.pathForGlyph(indexes[glyph]).translated(positions[glyph]), pen);
        }
    }
    return layer;
}

QImage shadowLayer(const QList<QGlyphRun>& runs, const QImage& outline, QSize size, qreal ratio) {
    QImage layer = outline.isNull() ? transparentLayer(size, ratio) : outline.copy();
    if (layer.isNull()) {
        return layer;
    }
    {
        QPainter painter(&layer);
        painter.setPen(Qt::black);
        for (const QGlyphRun& run : runs) {
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::black);
    }
    blur(layer, ratio);
    return layer;
}

}  // namespace moxilo::captions
