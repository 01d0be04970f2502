#pragma once
// Draws a caption's text the way the picture shows it: one line from the
// left, centred vertically, or wrapped at word boundaries from the top; with
// the look's outline and shadow when it asks for them.
//
// A caption sits over a picture that may move beneath it, so it is painted
// again and again with nothing of its own changed: a decorated caption is
// composed once into a layer the drawing keeps, and each later paint of the
// same caption copies it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

#include "moxilo/captions/caption_look.h"
#include "moxilo/captions/geometry.h"

namespace moxilo::captions {

// What a caption draws.
struct CaptionText {
    QString text;
    QFont font;
    QColor fill;
    bool wordWrap = false;
    CaptionLook look;

    friend bool operator==(const CaptionText&, const CaptionText&) = default;
};

// Where a caption draws, in the painter's coordinates.
struct CaptionPlace {
    QRect textBox;  // where its lines are laid out
    QRect bounds;   // nothing is drawn outside it
    QRect shown;    // the part of `bounds` this paint covers, as a paint event exposes it
};

// The work one paint did, as the measure of what it cost.
struct CaptionWork {
    qsizetype laidOutCharacters = 0;
    qsizetype strokedGlyphs = 0;
    qint64 layerPixels = 0;  // device pixels of the layer composed; 0 when a kept one was copied
};

class CaptionDrawing {
public:
    // Lays out only what the text box can show, so any amount of text stays
    // cheap, and outlines only the glyphs that leave a mark in `shown`.
    // Without outline and shadow the text is drawn as plain filled text. Empty
    // text draws nothing.
    void paint(QPainter& painter, const CaptionPlace& place, const CaptionText& caption);

    [[nodiscard]] const CaptionWork& lastWork() const { return work_; }

private:
    // Everything the composed layer depends on, its place relative to the bounds.
    struct LayerKey {
        CaptionText caption;
        QRect textBox;
        QSize bounds;
        qreal ratio = 1.0;

        friend bool operator==(const LayerKey&, const LayerKey&) = default;
    };
    struct Layer {
        LayerKey key;
        QRect valid;     // the part of the bounds drawn exactly as a whole paint would
        QPointF origin;  // the layer's top left within the bounds
        QImage image;
    };

    [[nodiscard]] Layer compose(const LayerKey& key, const QRect& wanted,
                                const QPaintDevice* device);

    CaptionWork work_;
    std::optional<Layer> kept_;
};

// The room a look's outline and shadow take around the text, so that a box
// this much larger than the text's holds all of them. The faint edge of the
// blur that reaches above and left of the letters is left out.
[[nodiscard]] Margins lookRoom(const CaptionLook& look);

// Where a caption's text goes in `bounds` with `look`: inside it by the look's
// room, along each axis where that leaves the text any room at all; along an
// axis too short for it, the text takes the whole length (and its outline is
// cut there) rather than vanish.
[[nodiscard]] QRect textBoxWithin(const QRect& bounds, const CaptionLook& look);

// The label's font drawn in `family` when that family is installed; the
// label's own faces stay behind it for characters the family lacks. An empty
// or missing family leaves the label's font as it is.
[[nodiscard]] QFont captionFont(QFont labelFont, const QString& family);

}  // namespace moxilo::captions
