/*
 * Selects the glyphs of a laid-out caption whose ink, widened by a reach, can touch an area, and
 * measures what remains. GlyphShapes caches each glyph's outline and ink rectangle per raw font,
 * so every caller looks each distinct glyph up only once. glyphsMeeting first rejects glyphs by
 * the distance of their origin, using bounds that hold for the whole font. It then rejects them by
 * their cached ink, and finally drops repeats of a glyph at the same rounded position.
 */
#include "caption_glyphs.h"

#include <QGlyphRun>
#include <QTextLine>

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

namespace moxilo::captions {
namespace {

// Hinting, synthetic bold and antialiasing reach a little past a glyph's
// nominal ink.
constexpr qreal kInkSlack = 2.0;

// Positions compared in 1/64 pixel, as font engines place glyphs.
qint64 sixtyFourths(qreal value) {
    // Two positions match when they round to the same 1/64: 10.0 and 10.005 both give 640, while
    // 10.01 gives 641.
    return qRound64(value * 64.0);
}

}  // namespace

// Fonts are found by QRawFont equality in a linear search, and their glyphs by index in each
// font's hash.
const GlyphShapes::Shape& GlyphShapes::shape(const QRawFont& font, quint32 glyph) {
    auto known = std::find_if(fonts_.begin(), fonts_.end(),
                              [&font](const auto& entry) { return entry.first == font; });
    if (known == fonts_.end()) {
        fonts_.emplace_back(font, QHash<quint32, Shape>());
        known = std::prev(fonts_.end());
    }
    QHash<quint32, Shape>& shapes = known->second;
    const auto found = shapes.constFind(glyph);
    if (found != shapes.constEnd()) {
        return *found;
    }
    Shape made{font.pathForGlyph(glyph), {}};
    // A glyph drawn from a bitmap (a colour emoji) has ink but no outline.
    const QRectF drawn = font.boundingRect(glyph);
    const QRectF outlined = made.path.boundingRect();
    // The bitmap box and the outline's box are united. A glyph with neither keeps an empty ink
    // rectangle, which is how inkBounds reports a glyph that draws nothing.
    if (!drawn.isEmpty()) {
        made.ink = drawn;
    }
    if (!outlined.isEmpty()) {
        made.ink = made.ink.isEmpty() ? outlined : made.ink.united(outlined);
    }
    // Empty results are cached too, so a blank glyph that repeats is measured only once.
    return *shapes.insert(glyph, made);
}

const QPainterPath& GlyphShapes::path(const QRawFont& font, quint32 glyph) {
    return shape(font, glyph).path;
}

QRectF GlyphShapes::inkBounds(const QRawFont& font, quint32 glyph) {
    return shape(font, glyph).ink;
}

QList<QGlyphRun> glyphsMeeting(const QTextLayout& layout, const QRectF& area, qreal reach,
                               GlyphShapes& shapes) {
    const qreal margin = reach + kInkSlack;
    const QRectF within = area.adjusted(-margin, -margin, margin, margin);
    std::vector<QRawFont> fonts;
    // Keyed by the font's index in fonts (a number standing for the QRawFont, which std::set
    // cannot order), the glyph index and the position in 64ths.
    std::set<std::tuple<std::size_t, quint32, qint64, qint64>> placed;
    QList<QGlyphRun> kept;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            auto known = std::find(fonts.begin(), fonts.end(), font);
            if (known == fonts.end()) {
                known = fonts.insert(fonts.end(), font);
            }
            const auto fontKey = static_cast<std::size_t>(known - fonts.begin());
            // No glyph's ink lies further from its origin than the font's
            // widest glyph or its line: glyphs beyond that from the area are
            // dropped before their shapes are looked up.
            const qreal farthest =
                std::max(font.maxCharWidth(), font.ascent() + font.descent()) + kInkSlack;
            const QRectF nearby = within.adjusted(-farthest, -farthest, farthest, farthest);
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            QList<quint32> keptIndexes;
            QList<QPointF> keptPositions;
            for (qsizetype glyph = 0; glyph < indexes.size() && glyph < positions.size(); ++glyph) {
                // This cheap test on the glyph's origin comes before any shape lookup.
                if (!nearby.contains(positions[glyph])) {
                    continue;
                }
                const QRectF ink = shapes.inkBounds(font, indexes[glyph]);
                if (ink.isEmpty() || !ink.translated(positions[glyph]).intersects(within)) {
                    continue;
                }
                const auto where =
                    std::tuple(fontKey, indexes[glyph], sixtyFourths(positions[glyph].x()),
                               sixtyFourths(positions[glyph].y()));
                // The set spans every run and line, so fifty identical marks at one place in the
                // layout keep only the first.
                if (!placed.insert(where).second) {
                    continue;
                }
                keptIndexes.append(indexes[glyph]);
                keptPositions.append(positions[glyph]);
            }
            // A run left with no glyphs is omitted entirely.
            if (keptIndexes.isEmpty()) {
                continue;
            }
            // The copy keeps the run's font and flags; only its glyphs and positions are replaced.
            QGlyphRun shown = run;
            shown.setGlyphIndexes(keptIndexes);
            shown.setPositions(keptPositions);
            kept.append(shown);
        }
    }
    return kept;
}

qsizetype glyphCount(const QList<QGlyphRun>& runs) {
    qsizetype count = 0;
    for (const QGlyphRun& run : runs) {
        count += run.glyphIndexes().size();
    }
    return count;
}

QRectF inkExtent(const QList<QGlyphRun>& runs, GlyphShapes& shapes) {
    // The extent starts empty and the first glyph's rectangle replaces it, so the point (0, 0)
    // never joins the union.
    QRectF extent;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype glyph = 0; glyph < indexes.size() && glyph < positions.size(); ++glyph) {
            const QRectF ink = shapes.inkBounds(font, indexes[glyph])
                                   .translated(positions[glyph])
                                   .adjusted(-kInkSlack, -kInkSlack, kInkSlack, kInkSlack);
            extent = extent.isEmpty() ? ink : extent.united(ink);
        }
    }
    return extent;
}

}  // namespace moxilo::captions
