#include "moxilo/captions/caption_painting.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>

#include "caption_layers.h"
#include "caption_layout.h"

namespace moxilo::captions {
namespace {

constexpr qreal kShadowOpacity = 0.6;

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
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage outline =
        outlineWidth > 0 ? outlineLayer(runs, box.size(), ratio, look.outlineColour, outlineWidth)
                         : QImage();
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    if (look.shadow) {
        const QImage shadow = shadowLayer(runs, outline, box.size(), ratio);
        painter.save();
        painter.setOpacity(painter.opacity() * kShadowOpacity);
        painter.drawImage(QPointF(box.topLeft()) + QPointF(1, 1) * shadowOffset(outlineWidth),
                          shadow);
        painter.restore();
    }
    if (!outline.isNull()) {
        painter.drawImage(box.topLeft(), outline);
    }
    for (const QGlyphRun& run : runs) {
        painter.drawGlyphRun(box.topLeft(), run);
    }
    painter.restore();
}

}  // namespace moxilo::captions
