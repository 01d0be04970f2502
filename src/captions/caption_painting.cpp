#include "moxilo/captions/caption_painting.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

#include "caption_layout.h"
#include "soft_shadow.h"

namespace moxilo::captions {
namespace {

// The shadow falls further out as the outline widens, so it stays visible
// beyond the outline.
qreal shadowOffset(int outlineWidth) {
    return 2.0 + outlineWidth / 2.0;
}

void paintPlain(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                bool wordWrap) {
    painter.setFont(font);
    if (!wordWrap) {
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return;
    }
    QTextLayout layout(text, font, painter.device());
    layOutCaption(layout, box.size(), true);
    layout.draw(&painter, box.topLeft());
}

// The glyphs of each laid-out line up to `reach` from the box's left edge:
// the rest of a long line lies beyond the box, and outlining it would cost
// time in proportion to the whole text.
QList<QGlyphRun> glyphRunsWithin(const QTextLayout& layout, qreal reach) {
    QList<QGlyphRun> runs;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        const int end = std::min(line.xToCursor(reach) + 1, line.textStart() + line.textLength());
        runs += line.glyphRuns(line.textStart(), end - line.textStart());
    }
    return runs;
}

QPainterPath glyphOutlines(const QList<QGlyphRun>& runs) {
    QPainterPath outlines;
    outlines.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype glyph = 0; glyph < indexes.size() && glyph < positions.size(); ++glyph) {
            outlines.addPath(font.pathForGlyph(indexes[glyph]).translated(positions[glyph]));
        }
    }
    return outlines;
}

}  // namespace

void paintCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                  const QColor& fill, bool wordWrap, const CaptionLook& look) {
    if (text.isEmpty()) {
        return;
    }
    painter.setPen(fill);
    const int outlineWidth = std::clamp(look.outlineWidth, 0, kWidestOutline);
    if (outlineWidth == 0 && !look.shadow) {
        paintPlain(painter, box, text, font, wordWrap);
        return;
    }
    QTextLayout layout(wordWrap ? text : singleLineText(text), font, painter.device());
    layOutCaption(layout, box.size(), wordWrap);
    // A glyph's ink starts less than a line's height left of its origin.
    const qreal reach = box.width() + outlineWidth + QFontMetricsF(font).height();
    const QList<QGlyphRun> runs = glyphRunsWithin(layout, reach);
    const QPainterPath glyphs = glyphOutlines(runs).translated(box.topLeft());
    // Half of a stroke twice the width lies outside each glyph; the fill drawn
    // over the inner half keeps the glyph's whole shape.
    const QPen outline = outlineWidth > 0 ? QPen(look.outlineColour, 2.0 * outlineWidth,
                                                 Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                                          : QPen(Qt::NoPen);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.shadow) {
        paintSoftShadow(painter, box, glyphs, outline, shadowOffset(outlineWidth));
    }
    if (outlineWidth > 0) {
        painter.strokePath(glyphs, outline);
    }
    for (const QGlyphRun& run : runs) {
        painter.drawGlyphRun(box.topLeft(), run);
    }
    painter.restore();
}

}  // namespace moxilo::captions
