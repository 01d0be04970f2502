#pragma once
// How a caption's letters are drawn beyond their fill colour: an outline
// around each glyph, a soft shadow beneath, and the font family.

#include <QColor>
#include <QString>

namespace moxilo::captions {

// The widest outline drawn; a wider one is drawn this wide, so that a caption
// stays legible and cheap to paint.
inline constexpr int kWidestOutline = 8;

struct CaptionLook {
    QColor outlineColour{Qt::black};
    int outlineWidth = 0;  // pixels outside each glyph; 0 draws no outline
    bool shadow = false;
    QString fontFamily;  // empty, or not installed: the label's own face

    friend bool operator==(const CaptionLook&, const CaptionLook&) = default;
};

}  // namespace moxilo::captions
