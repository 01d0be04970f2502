#pragma once
// Where a caption's lines go in its box.

#include <QSizeF>
#include <QString>
#include <QTextLayout>

namespace moxilo::captions {

// The text a single-line caption shows: line breaks read as spaces.
[[nodiscard]] QString singleLineText(QString text);

// Lays out `layout` for a box of `size` with its lines placed relative to the
// box's top left: wrapped at word boundaries from the top, only the lines that
// start inside the box; or one line centred vertically.
void layOutCaption(QTextLayout& layout, QSizeF size, bool wordWrap);

}  // namespace moxilo::captions
