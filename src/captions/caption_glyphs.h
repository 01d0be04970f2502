#pragma once
// The glyphs of a laid-out caption that can leave a mark in an area. Text a
// user pastes may hold hundreds of thousands of glyphs that draw nothing
// (zero-width spaces, joiners) or draw the same mark again in one place (a
// pile of combining marks): those are dropped here, once, so the drawing
// works only for what can show.

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace moxilo::captions {

// Each glyph's outline and ink bounds, looked up once however often it repeats.
class GlyphShapes {
public:
    [[nodiscard]] const QPainterPath& path(const QRawFont& font, quint32 glyph);
    // Empty for a glyph that draws nothing.
    [[nodiscard]] QRectF inkBounds(const QRawFont& font, quint32 glyph);

private:
    struct Shape {
        QPainterPath path;
        QRectF ink;
    };
    const Shape& shape(const QRawFont& font, quint32 glyph);

    std::vector<std::pair<QRawFont, QHash<quint32, Shape>>> fonts_;
};

// The glyph runs of `layout`'s lines, positioned as the layout places them,
// holding only the glyphs whose ink, widened by `reach` on every side, meets
// `area` (in the layout's coordinates). A glyph at the place where the same
// glyph was kept already is kept once.
[[nodiscard]] QList<QGlyphRun> glyphsMeeting(const QTextLayout& layout, const QRectF& area,
                                             qreal reach, GlyphShapes& shapes);

[[nodiscard]] qsizetype glyphCount(const QList<QGlyphRun>& runs);

// The rectangle that holds the ink of every glyph of `runs`; empty for none.
[[nodiscard]] QRectF inkExtent(const QList<QGlyphRun>& runs, GlyphShapes& shapes);

}  // namespace moxilo::captions
