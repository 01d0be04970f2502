/*
 * Paints a caption as plain text straight onto the painter or, when its look asks for an outline
 * or shadow, through a layer image the drawing keeps. paint picks the path and reuses the kept
 * layer while its key matches and its valid area covers what this paint exposes. Otherwise compose
 * lays out the trimmed text, gathers only the glyphs near that area, and draws shadow, outline and
 * fill into a fresh image. lookRoom and textBoxWithin size the text box so those decorations fit
 * inside the bounds.
 */
#include "moxilo/captions/caption_painting.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "caption_glyphs.h"
#include "caption_layers.h"
#include "caption_layout.h"

namespace moxilo::captions {
namespace {

constexpr qreal kShadowOpacity = 0.6;

// The shadow falls further out as the outline widens, so it stays visible
// beyond the outline.
qreal shadowOffset(int outlineWidth) {
    // E.g. an outline of 3 gives an offset of 3.5 pixels on both axes.
    return 2.0 + outlineWidth / 2.0;
}

int outlineWidthOf(const CaptionLook& look) {
    return std::clamp(look.outlineWidth, 0, kWidestOutline);
}

void paintPlain(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                bool wordWrap) {
    painter.setFont(font);
    if (!wordWrap) {
        // Qt::TextSingleLine makes QPainter read line breaks as spaces, as singleLineText does on
        // the layered path.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return;
    }
    QTextLayout layout(text, font, painter.device());
    layOutCaption(layout, box.size(), true);
    layout.draw(&painter, box.topLeft());
}

// The device pixels that cover `area` (logical, within the bounds) whole, kept
// inside the bounds' pixels.
LayerArea layerAreaOver(const QRect& area, QSize bounds, qreal ratio) {
    // Edges round outward: with ratio 1.5, logical columns 1 to 3 (edges 1 and 4) become device
    // columns 1 to 5, from floor(1.5) = 1 and ceil(6) = 6 exclusive.
    const QRect whole(0, 0, qCeil(bounds.width() * ratio), qCeil(bounds.height() * ratio));
    const QPoint topLeft(qFloor(area.left() * ratio), qFloor(area.top() * ratio));
    const QPoint bottomRight(qCeil((area.right() + 1) * ratio), qCeil((area.bottom() + 1) * ratio));
    // Intersecting with whole keeps the outward rounding inside the bounds' device pixels.
    return {QRect(topLeft, bottomRight - QPoint(1, 1)) & whole, ratio};
}

}  // namespace

void CaptionDrawing::paint(QPainter& painter, const CaptionPlace& place,
                           const CaptionText& caption) {
    // Cleared first so that a paint which draws nothing, or only copies the kept layer, reports
    // zero work.
    work_ = {};
    const QRect shown = place.shown & place.bounds;
    // Returning here leaves kept_ alone, so the layer survives a paint with nothing to show.
    if (caption.text.isEmpty() || shown.isEmpty()) {
        return;
    }
    painter.setPen(caption.fill);
    if (outlineWidthOf(caption.look) == 0 && !caption.look.shadow) {
        kept_.reset();
        const QString text = textThatCanShow(caption.text, place.textBox.size());
        work_.laidOutCharacters = text.size();
        painter.save();
        painter.setClipRect(place.bounds, Qt::IntersectClip);
        paintPlain(painter, place.textBox, text, caption.font, caption.wordWrap);
        painter.restore();
        return;
    }
    // The layer is in device pixels, so the ratio is part of the key; with no device 1 is used.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPoint boundsOrigin = place.bounds.topLeft();
    // The text box is stored relative to the bounds, so moving the whole caption leaves the key
    // equal and the layer reusable.
    const LayerKey key{caption, place.textBox.translated(-boundsOrigin), place.bounds.size(),
                       ratio};
    const QRect wanted = shown.translated(-boundsOrigin);
    // Recomposes when nothing is kept, anything the layer depends on changed, or this paint
    // exposes part of the bounds the layer was not made for.
    if (!kept_ || !(kept_->key == key) || !kept_->valid.contains(wanted)) {
        kept_ = compose(key, wanted, painter.device());
    }
    painter.save();
    // Only `shown` is copied, since layer pixels outside `wanted` may lack shadow from glyphs that
    // were not gathered.
    painter.setClipRect(shown, Qt::IntersectClip);
    painter.drawImage(QPointF(boundsOrigin) + kept_->origin, kept_->image);
    painter.restore();
}

CaptionDrawing::Layer CaptionDrawing::compose(const LayerKey& key, const QRect& wanted,
                                              const QPaintDevice* device) {
    const CaptionText& caption = key.caption;
    const int outlineWidth = outlineWidthOf(caption.look);
    const qreal offset = shadowOffset(outlineWidth);
    // The shadow's pixels in `wanted` come from the glyphs up to its offset
    // and the blur's spread away.
    const int reach = caption.look.shadow ? qCeil(offset) + shadowSpread() + 1 : 0;
    // E.g. wanted spanning 10 to 20 with reach 7 gives 3 to 27, clipped to the bounds.
    const QRect around =
        wanted.adjusted(-reach, -reach, reach, reach) & QRect(QPoint(0, 0), key.bounds);

    const QString text = textThatCanShow(caption.text, key.textBox.size());
    work_.laidOutCharacters = text.size();
    // Single-line text gets spaces for its breaks first, so that all of it goes on the one line
    // layOutCaption creates.
    QTextLayout layout(caption.wordWrap ? text : singleLineText(text), caption.font, device);
    layOutCaption(layout, key.textBox.size(), caption.wordWrap);
    const QPointF textOrigin = key.textBox.topLeft();
    GlyphShapes shapes;
    // Only glyphs meeting `around`, in layout coordinates, are gathered, so outlining cost follows
    // the exposed area rather than the text length.
    const QList<QGlyphRun> runs =
        glyphsMeeting(layout, QRectF(around).translated(-textOrigin), outlineWidth, shapes);
    // Beyond the glyphs' outline and shadow the layers would stay transparent.
    const int inkReach = outlineWidth + reach;
    const QRectF ink = inkExtent(runs, shapes);
    // With no ink the rect is empty, so the layer area below is empty too.
    const QRect inked = ink.isEmpty() ? QRect()
                                      : ink.translated(textOrigin)
                                            .adjusted(-inkReach, -inkReach, inkReach, inkReach)
                                            .toAlignedRect();
    const LayerArea area = layerAreaOver(around & inked, key.bounds, key.ratio);
    Layer layer{key, wanted, area.origin(), transparentLayer(area)};
    if (layer.image.isNull()) {
        return layer;
    }
    const PlacedGlyphs glyphs{runs, textOrigin};
    if (outlineWidth > 0) {
        work_.strokedGlyphs = glyphCount(runs);
    }
    work_.layerPixels = qint64{area.pixels.width()} * area.pixels.height();

    // The outline comes first because shadowLayer takes it as input.
    const QImage outline = outlineWidth > 0 ? outlineLayer(glyphs, shapes, area,
                                                           caption.look.outlineColour, outlineWidth)
                                            : QImage();
    QPainter painter;
    beginInBounds(painter, layer.image, area);
    // Shadow, outline, then fill, each covering the one before; the shadow is shifted by offset
    // down and right at 60% opacity.
    if (caption.look.shadow) {
        const QImage shadow = shadowLayer(glyphs, outline, area);
        painter.setOpacity(kShadowOpacity);
        painter.drawImage(area.origin() + QPointF(1, 1) * offset, shadow);
        painter.setOpacity(1.0);
    }
    if (!outline.isNull()) {
        painter.drawImage(area.origin(), outline);
    }
    painter.setPen(caption.fill);
    for (const QGlyphRun& run : runs) {
        painter.drawGlyphRun(textOrigin, run);
    }
    return layer;
}

Margins lookRoom(const CaptionLook& look) {
    const int outlineWidth = outlineWidthOf(look);
    // The shadow's extent past the outline: its offset rounded up plus the blur's spread.
    const int beyond = look.shadow ? qCeil(shadowOffset(outlineWidth)) + shadowSpread() : 0;
    // Only right and bottom get the shadow's room, as it falls down and right.
    return {outlineWidth, outlineWidth, outlineWidth + beyond, outlineWidth + beyond};
}

QRect textBoxWithin(const QRect& bounds, const CaptionLook& look) {
    const Margins room = lookRoom(look);
    QRect text = bounds;
    // Strictly longer only; e.g. width 10 with margins 4 and 6 keeps the full width.
    if (bounds.width() > room.left + room.right) {
        text.adjust(room.left, 0, -room.right, 0);
    }
    if (bounds.height() > room.top + room.bottom) {
        text.adjust(0, room.top, 0, -room.bottom);
    }
    return text;
}

}  // namespace moxilo::captions
