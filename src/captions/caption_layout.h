#pragma once
// Where a caption's lines go in its box.

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

namespace moxilo::captions {

// The text a single-line caption shows: line breaks read as spaces.
[[nodiscard]] QString singleLineText(QString text);

// What of `text` a box of `size` can show, so that a paste of hundreds of
// thousands of characters lays out cheaply:
// - a run of characters that draw nothing of their own (zero-width spaces,
//   joiners, marks piled on the character before) keeps its first 30, the
//   most Unicode's stream-safe text format lets stand together;
// - of the rest, no more characters than the box has pixels.
[[nodiscard]] QString textThatCanShow(const QString& text, QSize size);

// Lays out `layout` for a box of `size` with its lines placed relative to the
// box's top left: wrapped at word boundaries from the top, only the lines that
// start inside the box; or one line centred vertically.
void layOutCaption(QTextLayout& layout, QSizeF size, bool wordWrap);

}  // namespace moxilo::captions
